#!/usr/bin/env python3
"""Runs our effects and their LV2 peers over one signal and prints the comparison as markdown.

Every configuration is one run of ours_slice_bench or lv2_slice_bench over the whole signal. The
timed runs are interleaved: each round runs every configuration at every slice length once, in an
order shuffled per round (fixed seeds), and the table gives the median of the rounds, so that a
burst of load on a shared machine lands on one sample of many configurations rather than on every
sample of one. Instruction counts come from callgrind over the slice loop alone; they repeat exactly.

Our slot figures are the effect with that one slot running minus the same effect with every
sequence Off (the engine's own cost: input copy, mix, wet/dry), so they compare a slot with a peer
plug-in doing the same job. Whole-effect figures are not reduced. Every figure is per stereo frame:
a mono peer runs as one instance per channel.
"""

import argparse
import concurrent.futures
import dataclasses
import datetime
import os
import platform
import random
import re
import statistics
import subprocess
import sys
import tempfile

SLICES = (64, 512)
CALLGRIND_SECONDS = 1.0
NOT_AVAILABLE = 3  # the programs' exit status for an effect not built or a plug-in not installed
GOAL = 2.0  # peer time / our time that the goal asks for

FOMP = "http://drobilla.net/plugins/fomp/"
MDA = "http://drobilla.net/plugins/mda/"
SWH = "http://plugin.org.uk/swh-plugins/"
CALF = "http://calf.sourceforge.net/plugins/"

CUTOFF = 1000.0  # Hz, every filter of a pairing
RESONANCE = 0.5
RING_HZ = 440.0
TEMPO = 120.0


@dataclasses.dataclass(frozen=True)
class Config:
    """One configuration of one program: an effect of ours or a peer plug-in and its settings."""

    label: str
    side: str  # "ours" or "peer"
    target: str  # our bundle name or the plug-in's URI
    sets: tuple = ()
    curves: tuple = ()  # our sequences (1 to 8) that get the 100-segment curve
    copies: int = 1  # peers: stereo copies, each on the whole input

    def command(self, build, signal, slice_frames, seconds=None):
        program = "ours_slice_bench" if self.side == "ours" else "lv2_slice_bench"
        words = [os.path.join(build, "bench", "peers", program), self.target, "--signal", signal,
                 "--slice", str(slice_frames)]
        if seconds is not None:
            words += ["--seconds", str(seconds)]
        for text in self.sets:
            words += ["--set", text]
        for sequence in self.curves:
            words += ["--curve", str(sequence)]
        if self.copies != 1:
            words += ["--copies", str(self.copies)]
        return words


@dataclasses.dataclass
class Pairing:
    """Ours against peers. baseline: subtracted from ours (the slot's cost); None for a whole effect.
    candidates: a whole effect's worst case is the candidate with the most instructions per frame."""

    title: str
    ours: list
    baseline: Config = None
    peers: list = dataclasses.field(default_factory=list)
    note: str = ""


# Our configurations -------------------------------------------------------------------------------

def sequences(used, kind):
    """Sequence k Type: kind for the sequences 1 to used, Off for the rest (VixV2's default is not Off)."""
    return tuple(f"Sequence {k} Type={kind if k <= used else 'Off'}" for k in range(1, 9))


def dorn_off():
    return Config("Dorn, every sequence Off", "ours", "Dorn", sequences(0, "Off"))


def dorn_ladder(kind, stages):
    label = f"Dorn, one {kind} slot, {stages} stage{'s' if stages > 1 else ''}"
    return Config(label, "ours", "Dorn", sequences(1, "Level") + (
        f"Effect 1 Type={kind}", f"Effect 1 Stages={stages - 1}",
        f"Effect 1 Frequency={CUTOFF:g}", f"Effect 1 Resonance={RESONANCE:g}"))


def dorn_eight(kind, stages):
    sets = list(sequences(8, "Curve"))
    for k in range(1, 9):
        sets += [f"Effect {k} Type={kind}", f"Effect {k} Stages={stages - 1}",
                 f"Effect {k} Frequency={CUTOFF * k:g}", f"Effect {k} Resonance=1", f"Effect {k} Drive=1",
                 f"Effect {k} Formant={k - 1}"]
    return Config(f"Dorn, eight {kind} slots, {stages} stages, Curve sequences", "ours", "Dorn", tuple(sets),
                  tuple(range(1, 9)))


def dorn_tremolo():
    return Config("Dorn, one None/Tremolo slot on a 100-segment Curve", "ours", "Dorn",
                  sequences(1, "Curve") + ("Effect 1 Type=None/Tremolo", f"Tempo={TEMPO:g}"), (1,))


def pell_off():
    return Config("Pell, every sequence Off", "ours", "Pell", sequences(0, "Off"))


def pell_slot(kind, *settings):
    return Config(f"Pell, one {kind} slot", "ours", "Pell",
                  sequences(1, "Level") + (f"Effect 1 Type={kind}",) + settings)


def pell_eight(kind):
    sets = list(sequences(8, "Curve"))
    for k in range(1, 9):
        sets += [f"Effect {k} Type={kind}", f"Effect {k} Rate={RING_HZ:g}",
                 f"Effect {k} Depth=20", f"Effect {k} Delay=20", f"Effect {k} Quality=0.9"]
    return Config(f"Pell, eight {kind} slots, Curve sequences", "ours", "Pell", tuple(sets), tuple(range(1, 9)))


def vix_off():
    return Config("VixV2, every sequence Off", "ours", "VixV2", sequences(0, "Off"))


def vix_slots(count, curve=False, filter_x=0.0):
    sets = list(sequences(count, "Bezier Curve" if curve else "Constant")) + [f"Filter X={filter_x:g}"]
    for k in range(1, count + 1):
        sets += [f"Filter Type {k}=Lowpass",
                 f"Frequency {k}={CUTOFF:g}", f"Q {k}=0.7", f"LFO Rate {k}=1", f"LFO Depth {k}=1"]
    what = "one swept low-pass slot" if count == 1 else f"{count} swept low-pass slots"
    return Config(f"VixV2, {what}{', Curve sequences' if curve else ''}, Filter X {filter_x:g}", "ours", "VixV2",
                  tuple(sets), tuple(range(1, count + 1)) if curve else ())


# Peer configurations ------------------------------------------------------------------------------

def mvclpf(poles, copies=1):
    label = f"fomp mvclpf{poles}, 2 mono instances" if copies == 1 else f"fomp mvclpf{poles}, {2 * copies} instances"
    return Config(label, "peer", f"{FOMP}mvclpf{poles}", (f"freq={CUTOFF:g}", f"res={RESONANCE:g}"), copies=copies)


def mvchpf1():
    return Config("fomp mvchpf1, 2 mono instances", "peer", f"{FOMP}mvchpf1", (f"freq={CUTOFF:g}",))


def rez_filter():
    # The envelope and LFO off: a static resonant low-pass, as our slot is.
    return Config("mda RezFilter (stereo)", "peer", f"{MDA}RezFilter", ("res=0.5", "env_vcf=0", "lfo_vcf=0"))


def calf_filter():
    return Config("calf Filter, 24 dB/oct low-pass (stereo)", "peer", f"{CALF}Filter", ("mode=1", f"freq={CUTOFF:g}"))


def swh_svf(copies=1):
    label = "swh svf low-pass, 2 mono instances" if copies == 1 else f"swh svf low-pass, {2 * copies} instances"
    return Config(label, "peer", f"{SWH}svf", ("filt_type=1", f"filt_freq={CUTOFF:g}", "filt_q=0.5", "filt_res=0.5"),
                  copies=copies)


def hermes(copies=1):
    # One of its three filters on, swept by LFO 1 at 2 Hz (a beat at 120 BPM).
    label = "swh hermesFilter, one swept low-pass, 2 mono instances" if copies == 1 else \
        f"swh hermesFilter, one swept low-pass, {2 * copies} instances"
    return Config(label, "peer", f"{SWH}hermesFilter", (
        "lfo1_freq=2", "filt1_type=1", f"filt1_freq={CUTOFF:g}", "filt1_q=0.5", "filt1_lfo1=500"), copies=copies)


def calf_ring():
    return Config("calf RingModulator (stereo)", "peer", f"{CALF}RingModulator",
                  (f"mod_freq={RING_HZ:g}", "mod_amount=1"))


def swh_ring():
    return Config("swh ringmod_1i1o1l, 2 mono instances", "peer", f"{SWH}ringmod_1i1o1l",
                  ("depthp=1", f"freq={RING_HZ:g}", "sin=1"))


def harmonic_gen():
    return Config("swh harmonicGen, 2 mono instances", "peer", f"{SWH}harmonicGen",
                  ("mag_1=1", "mag_2=0.5", "mag_3=0.3"))


def pulsator():
    return Config("calf Pulsator, BPM timing (stereo)", "peer", f"{CALF}Pulsator",
                  ("timing=0", f"bpm={TEMPO:g}", "amount=1"))


def pairings():
    slot = "slot cost: the effect with this slot minus the effect with every sequence Off"
    whole = "the whole effect, not reduced; the worst of the candidates by instructions per frame"
    result = []
    for stages in (1, 2, 3):
        result.append(Pairing(f"Dorn low-pass ladder, {stages} stage{'s' if stages > 1 else ''}",
                              [dorn_ladder("Low Pass", stages)], dorn_off(), [mvclpf(stages)], slot))
    result.append(Pairing("Dorn low-pass ladder, 4 stages", [dorn_ladder("Low Pass", 4)], dorn_off(),
                          [mvclpf(4), rez_filter(), calf_filter()], slot))
    result.append(Pairing("Dorn high-pass ladder, 1 stage", [dorn_ladder("High Pass", 1)], dorn_off(), [mvchpf1()],
                          slot))
    result.append(Pairing("Dorn Curve-sequenced pass-through", [dorn_tremolo()], dorn_off(), [pulsator()], slot))
    result.append(Pairing("Pell ring modulator", [pell_slot("Ring Mod", f"Effect 1 Rate={RING_HZ:g}")], pell_off(),
                          [calf_ring(), swh_ring()], slot))
    result.append(Pairing("Pell harmonic generator", [pell_slot("Harmonic Generator")], pell_off(),
                          [harmonic_gen()], slot))
    result.append(Pairing("VixV2 one slot", [vix_slots(1)], vix_off(), [swh_svf(), hermes()], slot))
    result.append(Pairing("VixV2 eight slots", [vix_slots(8)], vix_off(), [swh_svf(8), hermes(8)],
                          slot.replace("this slot", "these slots") + "; each peer copy is one filter per slot"))
    result.append(Pairing("Dorn worst case, eight slots",
                          [dorn_eight(kind, 4) for kind in ("Low Pass", "Band Pass", "High Pass", "Formant Low Pass",
                                                            "Formant Band Pass")],
                          None, [mvclpf(4, copies=8)], whole))
    result.append(Pairing("Pell worst case, eight slots",
                          [pell_eight(kind) for kind in ("Vibrato", "Reverb Delay", "Ring Mod", "Suboctave",
                                                         "Harmonic Generator")], None, [], whole))
    result.append(Pairing("VixV2 worst case, eight slots", [vix_slots(8, curve=True, filter_x=x) for x in (0.0, 1.0)],
                          None, [], whole))
    return result


# What the figures cannot change: the reasons behind the pairings that stay short of the goal.
NOTES = """## Why some pairings stay short of the goal

- **The ladder recurrence sets a floor.** A stage's update is a chain across time that no packing
  shortens: L + f·B, then (v − L) − d·B, then B + f·H, six dependent f32 operations per sub-sample and
  twelve per frame at the doubled rate. Packed into lanes, every stage of both channels runs in that
  same chain, so a ladder slot costs about the same per frame at 1 to 4 stages: twelve operations'
  latency, 36 to 48 cycles on a processor whose float add and multiply take 3 to 4. A shorter chain
  would need fused multiply-adds or reordered sums, which the bit-exact recurrence rules out. The same
  floor keeps the ladders from 2× the cheapest linear filter, mda RezFilter (with its envelope and LFO
  off), which takes about 45 instructions per stereo frame.
- **Our filters and generators run at twice the rate.** Every ladder, and Pell's ring modulator and
  harmonic generator, interpolate each sample with a zero, run their core on both sub-samples and
  decimate, through two BiQuads per channel: four BiQuad steps per frame and channel before any
  filtering. The swh ring modulator and harmonic generator take about 50 to 60 instructions per stereo
  frame, room for little more than one product or polynomial per sample at the base rate; our
  oversampled ones cannot come near that.
- **A slot's time is a difference of two medians.** Where a slot does little (a VixV2 slot adds a
  few instructions per frame to the effect with every sequence Off: its filter bank runs the eight
  slots side by side in vector lanes either way), its time column is mostly the noise of the shared
  machine; read its instruction ratio.
- **Short slices cost more per frame.** The packed chain fills and drains at each block (1 + 2 N
  steps each way), a larger share of a 64-frame slice (128 steps) than of a 512-frame one; the
  engine's own work per slice adds to that.
"""


# Running ------------------------------------------------------------------------------------------

LINE = re.compile(r"frames (\d+) seconds \S+ ns_per_frame (\S+) x_real_time \S+ output_rms (\S+)")


class Unavailable(Exception):
    pass


def run_once(config, build, signal, slice_frames, seconds=None, prefix=()):
    done = subprocess.run(list(prefix) + config.command(build, signal, slice_frames, seconds),
                          capture_output=True, text=True)
    if done.returncode == NOT_AVAILABLE:
        raise Unavailable(done.stderr.strip().split(": ", 1)[-1])
    if done.returncode != 0:
        sys.exit(f"failed: {' '.join(config.command(build, signal, slice_frames, seconds))}\n{done.stderr}")
    match = LINE.search(done.stdout)
    return int(match.group(1)), float(match.group(2)), float(match.group(3))


def callgrind_ir(config, build, signal, slice_frames):
    """Instructions per frame of the slice loop alone."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "callgrind.out")
        frames, _, _ = run_once(config, build, signal, slice_frames, CALLGRIND_SECONDS,
                                ("valgrind", "--tool=callgrind", "--collect-atstart=no",
                                 "--toggle-collect=kvpeers::run_slices*", f"--callgrind-out-file={out}"))
        with open(out) as file:
            total = next(int(line.split()[1]) for line in file if line.startswith("totals:"))
    return total / frames


def all_configs(table):
    seen = []
    for pairing in table:
        for config in pairing.ours + ([pairing.baseline] if pairing.baseline else []) + pairing.peers:
            if config not in seen:
                seen.append(config)
    return seen


def progress(text):
    print(text, file=sys.stderr, flush=True)


def probe(configs, args):
    """Runs each configuration on a short piece: returns {config: reason} for those not available."""
    unavailable, rms = {}, {}
    for config in configs:
        try:
            rms[config] = run_once(config, args.build, args.signal, 512, 0.1)[2]
        except Unavailable as reason:
            unavailable[config] = str(reason)
    silent = [c.label for c in rms if rms[c] == 0.0 and "Off" not in c.label]
    if silent:
        sys.exit("these configurations gave silence, so they measure nothing: " + "; ".join(silent))
    return unavailable


def count_instructions(configs, args):
    """{(config, slice): instructions per frame}, callgrind runs side by side (they do not disturb counts)."""
    jobs = [(c, s) for c in configs for s in SLICES]
    progress(f"callgrind: {len(jobs)} runs")
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        return dict(zip(jobs, pool.map(lambda job: callgrind_ir(job[0], args.build, args.signal, job[1]), jobs)))


def time_interleaved(configs, args):
    """{(config, slice): median ns per frame} over rounds that each run everything once, shuffled."""
    times = {(c, s): [] for c in configs for s in SLICES}
    order = list(times)
    for round_number in range(args.rounds):
        random.Random(round_number).shuffle(order)
        progress(f"round {round_number + 1} of {args.rounds}: {len(order)} runs")
        for config, slice_frames in order:
            times[(config, slice_frames)].append(run_once(config, args.build, args.signal, slice_frames,
                                                          args.seconds)[1])
    return {key: statistics.median(values) for key, values in times.items()}


# Tables -------------------------------------------------------------------------------------------

def real_time(ns, rate=48000.0):
    return None if ns is None or ns <= 0 else 1e9 / (ns * rate)


def slot_time(ns):
    """A slot's time, or the words for one lost in the noise of the two runs it is the difference of."""
    return "within noise" if ns is not None and ns <= 0 else number(ns)


def number(value, digits=1):
    return "—" if value is None else f"{value:,.{digits}f}"


def worst(pairing, ir, ns):
    """The candidate our whole-effect row stands for: the most instructions per frame, else the slowest."""
    def cost(config):
        return ir.get((config, 512)) if ir else ns.get((config, 512))
    present = [c for c in pairing.ours if cost(c) is not None]
    return max(present, key=cost) if present else None


def our_figures(pairing, config, ir, ns, slice_frames):
    time = ns.get((config, slice_frames))
    count = ir.get((config, slice_frames))
    if pairing.baseline is not None:
        base_time = ns.get((pairing.baseline, slice_frames))
        base_count = ir.get((pairing.baseline, slice_frames))
        time = None if time is None or base_time is None else time - base_time
        count = None if count is None or base_count is None else count - base_count
    return time, count


def verdict(ratio, by=""):
    if ratio is None:
        return "—"
    return f"met{by} ({ratio:.1f}×)" if ratio >= GOAL else f"**short**{by} ({ratio:.2f}×, needs {GOAL:g}×)"


def judged(ratio, count_ratio):
    """The verdict by time or, where our time is lost in the noise, by instructions."""
    return verdict(ratio) if ratio is not None else verdict(count_ratio, " by instructions")


def pairing_table(pairing, unavailable, ir, ns):
    lines = [f"### {pairing.title}", ""]
    missing = [c for c in pairing.ours + ([pairing.baseline] if pairing.baseline else []) if c in unavailable]
    config = worst(pairing, ir, ns)
    if config is None:
        reason = unavailable[missing[0]] if missing else "no figures"
        return lines + [f"Ours: {reason}.", ""], None
    lines.append(f"Ours: {config.label}; {pairing.note}.")
    if len(pairing.ours) > 1:
        lines.append("Candidates: " + "; ".join(
            f"{c.label}: {number(ir.get((c, 512)), 0)} instructions per frame at 512" for c in pairing.ours
            if c not in unavailable) + ".")
    lines.append("")
    if not pairing.peers:
        lines += ["| slice | ours ns/frame | ours × real time | ours instructions/frame |", "|---|---|---|---|"]
        for s in SLICES:
            time, count = our_figures(pairing, config, ir, ns, s)
            lines.append(f"| {s} | {number(time)} | {number(real_time(time), 0)} | {number(count, 0)} |")
        return lines + [""], None
    lines += ["| peer | slice | ours ns/frame | ours × real time | peer ns/frame | peer × real time | peer/ours time "
              "| ours instr./frame | peer instr./frame | peer/ours instr. | 2× goal |",
              "|---|---|---|---|---|---|---|---|---|---|---|"]
    summary = None
    for peer in pairing.peers:
        if peer in unavailable:
            lines.append(f"| {peer.label} | — | | | {unavailable[peer]} | | | | | | |")
            continue
        for s in SLICES:
            time, count = our_figures(pairing, config, ir, ns, s)
            peer_time, peer_count = ns[(peer, s)], ir.get((peer, s))
            ratio = peer_time / time if time and time > 0 else None
            count_ratio = peer_count / count if count and peer_count else None
            lines.append(f"| {peer.label} | {s} | {slot_time(time)} | {number(real_time(time), 0)} "
                         f"| {number(peer_time)} | {number(real_time(peer_time), 0)} | {number(ratio, 2)} "
                         f"| {number(count, 0)} | {number(peer_count, 0)} | {number(count_ratio, 2)} "
                         f"| {judged(ratio, count_ratio)} |")
            closeness = ratio if ratio is not None else count_ratio
            if s == 512 and closeness is not None and (summary is None or closeness < summary[1]):
                summary = (peer.label, closeness, time, peer_time, judged(ratio, count_ratio))
    return lines + [""], summary


def machine():
    model = "unknown processor"
    with open("/proc/cpuinfo") as file:
        for line in file:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    compiler = subprocess.run(["c++", "--version"], capture_output=True, text=True).stdout.splitlines()[0]
    versions = subprocess.run(["dpkg-query", "-W", "-f", "${Package} ${Version}, ", "fomp", "swh-lv2", "calf-plugins",
                               "mda-lv2", "liblilv-0-0", "valgrind"], capture_output=True, text=True).stdout
    return model, os.cpu_count(), platform.release(), compiler, versions.rstrip(", ")


def report(table, unavailable, ir, ns, args, load_before, load_after):
    model, cores, kernel, compiler, versions = machine()
    out = ["# Our effects side by side with their LV2 peers", "",
           f"Measured {datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC by `bench/peers/run` on "
           f"{model}, {cores} cores, Linux {kernel}; {compiler}; {versions}.",
           f"Load average (1 min) {load_before:.1f} before and {load_after:.1f} after: a shared machine, hence the "
           "interleaved medians and the instruction counts.", "",
           f"Signal: {args.seconds:g} s of stereo at 48 kHz (kvsignal: saw chord with noise hits), whole in memory; "
           f"slices of {' and '.join(map(str, SLICES))} frames; median of {args.rounds} interleaved rounds. "
           f"Instructions per frame: callgrind over the slice loop alone, first {CALLGRIND_SECONDS:g} s of the "
           "signal. Every figure is per stereo frame; a mono peer runs as one instance per channel. Our slot "
           "figures are the effect minus the same effect with every sequence Off; the ratio is peer time over "
           f"ours, and the goal is {GOAL:g}×.", ""]
    tables, summary_rows = [], []
    for pairing in table:
        lines, summary = pairing_table(pairing, unavailable, ir, ns)
        tables += lines
        if summary:
            peer, ratio, time, peer_time, judgement = summary
            summary_rows.append(f"| {pairing.title} | {peer} | {slot_time(time)} | {number(peer_time)} | {ratio:.2f} "
                                f"| {judgement} |")
        elif not pairing.peers:
            config = worst(pairing, ir, ns)
            time = our_figures(pairing, config, ir, ns, 512)[0] if config else None
            summary_rows.append(f"| {pairing.title} | (alone) | {number(time)} | | | |")
        else:
            missing = [unavailable[c] for c in pairing.ours + pairing.peers if c in unavailable]
            summary_rows.append(f"| {pairing.title} | | {missing[0] if missing else 'no figures'} | | | |")
    out += ["## Summary at 512-frame slices (closest peer)", "",
            "| ours | closest peer | ours ns/frame | peer ns/frame | peer/ours | 2× goal |",
            "|---|---|---|---|---|---|"]
    out += summary_rows + ["", NOTES, "## Pairings", ""] + tables
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--signal", required=True)
    parser.add_argument("--seconds", type=float, default=60.0, help="of the signal per timed run")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--jobs", type=int, default=4, help="callgrind runs side by side")
    parser.add_argument("--no-callgrind", dest="callgrind", action="store_false")
    parser.add_argument("--only", help="only the pairings whose title holds this text")
    parser.add_argument("--write", help="also write the tables to this file")
    args = parser.parse_args()

    table = [p for p in pairings() if args.only is None or args.only in p.title]
    load_before = os.getloadavg()[0]
    configs = all_configs(table)
    unavailable = probe(configs, args)
    available = [c for c in configs if c not in unavailable]
    ir = count_instructions(available, args) if args.callgrind else {}
    if ir:
        # Of a whole effect's candidates only the worst, by instructions, is timed.
        for pairing in table:
            if len(pairing.ours) > 1:
                chosen = worst(pairing, ir, {})
                available = [c for c in available if c not in pairing.ours or c == chosen]
    ns = time_interleaved(available, args)
    text = report(table, unavailable, ir, ns, args, load_before, os.getloadavg()[0])
    print(text)
    if args.write:
        with open(args.write, "w") as file:
            file.write(text + "\n")


if __name__ == "__main__":
    main()

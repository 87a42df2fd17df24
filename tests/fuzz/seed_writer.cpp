// Writes the fuzz targets' seed corpora (tests/fuzz/corpus) from the built effects and the
// platform's own writers, so that every seed is an input the system itself makes:
//   fuzz_seed_writer CORPUS_FOLDER
#include "cf_ref.h"
#include "commands.h"
#include "demo_signal.h"
#include "envelope_clipboard.h"
#include "fuzz_effects.h"
#include "sequence_properties.h"
#include "wav_file.h"

#include <Foundation/Foundation.h>

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

void write_seed(const fs::path& folder, const std::string& name, const Bytes& bytes) {
  fs::create_directories(folder);
  // The temporary stream closes at the end of this statement, so the file is complete on return; a
  // seed of the same name is replaced.
  std::ofstream(folder / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The head holds the selector bytes a target reads before its payload, so their number and order
// must follow that target's reads.
Bytes prefixed(std::initializer_list<std::uint8_t> head, const Bytes& tail) {
  Bytes bytes(head);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

Bytes state_xml(kvhost::HostedEffect& effect) {
  const auto state = effect.save_state();
  kvhost::CFRef<CFDataRef> data(
      CFPropertyListCreateData(kCFAllocatorDefault, state.get(), kCFPropertyListXMLFormat_v1_0, 0, nullptr));
  // The pointer belongs to the CFData, so the bytes are copied out before the reference lets it
  // go.
  const UInt8* begin = CFDataGetBytePtr(data.get());
  return Bytes(begin, begin + CFDataGetLength(data.get()));
}

// The sequence counts from 0: 2 reads the property kSequenceProperty_1 + 2, the third one. The
// size is asked for first, because the buffer must exist before the record is fetched into it.
Bytes record_bytes(kvhost::HostedEffect& effect, unsigned sequence) {
  UInt32 size = 0;
  Boolean writable = false;
  AudioUnitGetPropertyInfo(effect.unit(), kSequenceProperty_1 + sequence, kAudioUnitScope_Global, 0, &size, &writable);
  Bytes record(size);
  AudioUnitGetProperty(effect.unit(), kSequenceProperty_1 + sequence, kAudioUnitScope_Global, 0, record.data(), &size);
  return record;
}

// One step of the automation target: operation, value, slice length - 1.
void append_step(Bytes& steps, std::uint8_t operation, float value, std::uint8_t frames) {
  steps.push_back(operation);
  // The float goes in as it lies in memory, the native byte order in which FuzzInput::number reads
  // it back.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
  steps.insert(steps.end(), bytes, bytes + sizeof(value));
  steps.push_back(frames);
}

// The byte that opens the product here also leads each seed, so a replay picks the product whose
// state or record follows it.
void write_effect_seeds(const fs::path& corpus, std::uint8_t pick) {
  auto effect = kvfuzz::open_effect(pick, 2);
  const std::string product = effect->name();
  const Bytes record = record_bytes(*effect, 2);
  write_seed(corpus / "sequence_property", product + "-default", prefixed({pick, 0x08 | 2}, record));
  write_seed(corpus / "sequence_property", product + "-split", prefixed({pick, 0x18 | 5}, record));
  // Keeps just the first 100 bytes, so the record has to be at least that long for the range to be
  // valid.
  write_seed(corpus / "sequence_property", product + "-short",
             prefixed({pick, 0x01}, Bytes(record.begin(), record.begin() + 100)));

  const Bytes xml = state_xml(*effect);
  // The 1 after the product asks the restore target for stereo; the preset target has no such
  // byte, since it renders two channels whatever the input.
  write_seed(corpus / "restore_state", product + "-xml", prefixed({pick, 1}, xml));
  write_seed(corpus / "preset_file", product + "-preset", prefixed({pick}, xml));

  // Sync on, a host tempo at each end of the range it is followed in, and out-of-range values of
  // the first parameters, each followed by a slice.
  Bytes steps = {pick, 1};
  // Operation 2 has bit 7 clear, so it sets the parameter at place 2 in the effect's list, and 255
  // renders 256 frames.
  append_step(steps, 2, 1.0f, 255);
  append_step(steps, 0x80, 1000.0f, 63);
  append_step(steps, 0x80, 0.5f, 127);
  // Even places get -1e6 and odd ones 1e6, with 32 frames after each. With the three steps above,
  // the seed is 2 + 15 * 6 = 92 bytes long and renders 256 + 64 + 128 + 12 * 32 = 832 frames.
  for (std::uint8_t id = 0; id < 12; ++id) append_step(steps, id, id % 2 ? 1e6f : -1e6f, 31);
  write_seed(corpus / "automation", product + "-steps", steps);
}

// The envelope clipboard's dictionary, and a nest of every class the archiver knows.
void write_archive_seeds(const fs::path& corpus) {
  auto item = std::make_shared<NSMutableDictionary>();
  item->setObject(NSNumber::numberWithInt(2), "Number of Segments");
  item->setObject(NSNumber::numberWithFloat(2.0f), "Beat Snap Division");
  // The parentheses matter: Bytes(1616) is 1616 zero bytes, where braces would make a single
  // element.
  item->setObject(std::make_shared<NSData>(Bytes(1616)), "Curve Points");
  item->setObject(std::make_shared<NSData>(Bytes(3200)), "Control Points");
  item->setObject(std::make_shared<NSData>(Bytes(800)), "Lock Control Points");
  auto nest = std::make_shared<NSMutableArray>();
  nest->addObject(std::make_shared<NSString>("caf\xc3\xa9"));
  nest->addObject(NSNumber::numberWithDouble(-0.125));
  nest->addObject(NSNumber::numberWithBool(true));
  nest->addObject(NSNumber::numberWithLongLong(-5));
  // The same dictionary goes inside the array, so the second seed also has a container nested in a
  // container.
  nest->addObject(item);
  // The pair type is spelled out so that both entries convert to one base pointer; the pointers
  // only borrow, and item and nest own the objects past the loop.
  for (const auto& [name, root] : {std::pair<const char*, NSObject*>{"clipboard", item.get()}, {"nest", nest.get()}})
    write_seed(corpus / "unarchiver", name, NSArchiver::archivedDataWithRootObject(root)->vector());
}

// Command lines as a user types them, for the command a byte picks and the product whose
// parameters --set names: every option with a value, --name=value forms, value strings, IDs, and a
// number 30,000 characters long.
void write_command_line_seeds(const fs::path& corpus) {
  const auto commands = kvhost::command_names();
  auto command_line = [&](const std::string& command, std::uint8_t product, const std::vector<std::string>& words) {
    const auto found = std::find(commands.begin(), commands.end(), command);
    // The command is stored as its place in command_names, the list the target indexes, so a
    // change in that list's order calls for new seeds.
    Bytes bytes = {static_cast<std::uint8_t>(found - commands.begin()), product};
    for (const auto& word : words) {
      bytes.insert(bytes.end(), word.begin(), word.end());
      // The last word gets its zero too; the target then starts one more empty word and drops it.
      bytes.push_back(0);
    }
    return bytes;
  };
  const fs::path folder = corpus / "command_line";
  write_seed(folder, "render",
             command_line("render", 0,
                          {"Dorn", "-i", "in.wav", "-o", "out.wav", "--preset", "presets/Dorn-Demo.aupreset", "--set",
                           "Effect 1 Type=Low Pass", "--set", "6=400", "--host-tempo", "128", "--block", "256"}));
  // Joined options with spaces around the value and before the ID, so the assignment reader meets
  // text that needs trimming.
  write_seed(folder, "preset",
             command_line("preset", 1, {"Pell", "--set=Effect 2 Delay = 5000", "--set= 61=Curve", "-o", "-"}));
  // The number is 1e-30001, far below the smallest double, so a conversion underflows as well as
  // facing a very long word.
  write_seed(folder, "long-number",
             command_line("render", 2,
                          {"VixV2", "-i", "in.wav", "-o", "/dev/stdout", "--host-tempo",
                           "0." + std::string(30000, '0') + "1", "--set", "Tempo=1e-3"}));
  write_seed(folder, "info", command_line("info", 0, {"Dorn", "--json"}));
}

// Sound files as libsndfile writes them (float stereo, 16-bit mono, 24-bit AIFF), one cut inside
// its data chunk's header and one cut inside its samples, each read in slices of 64 frames.
void write_sound_file_seeds(const fs::path& corpus) {
  const fs::path folder = corpus / "wav_file";
  // The process ID keeps two writers running at once from sharing the scratch file.
  const fs::path scratch = fs::temp_directory_path() / ("kv-seed-" + std::to_string(getpid()) + ".wav");
  const auto clip = kvhost::make_demo_signal(0.01, 44100.0, 2);
  auto file_bytes = [&] {
    std::ifstream in(scratch, std::ios::binary);
    // The leading byte is the slice length less one, so 63 stands for 64 frames.
    Bytes bytes = {63};
    bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bytes;
  };
  kvhost::write_wav(scratch, clip);
  const Bytes float_stereo = file_bytes();
  write_seed(folder, "float-stereo", float_stereo);
  for (const auto& [name, format] : {std::pair{"pcm16-mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                                     std::pair{"pcm24-aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24}}) {
    // Only the first channel is written, and its samples are not resampled: the 22050 Hz rate is
    // just what the header says. The format field, not the .wav name, decides what libsndfile
    // writes, so the AIFF file can use the same path.
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = format;
    SNDFILE* file = sf_open(scratch.c_str(), SFM_WRITE, &info);
    sf_writef_float(file, clip.channels[0].data(), static_cast<sf_count_t>(clip.frame_count()));
    // Closing flushes the samples and settles the sizes in the header, so it has to come before
    // file_bytes reads the file.
    sf_close(file);
    write_seed(folder, name, file_bytes());
  }
  const std::string text(float_stereo.begin(), float_stereo.end());
  // The search runs over the seed with its leading slice byte, so the position can be used on
  // float_stereo without a shift.
  const std::size_t data = text.find("data");
  // A chunk header is a four-byte name and a four-byte size; 6 bytes keep the name and half of the
  // size.
  write_seed(folder, "cut-in-data-header", Bytes(float_stereo.begin(), float_stereo.begin() + data + 6));
  // Past the 8 header bytes stay 100 bytes of samples. At 8 bytes a stereo float frame that is 12
  // frames and one channel of the next, so the cut also splits a frame.
  write_seed(folder, "cut-in-samples", Bytes(float_stereo.begin(), float_stereo.begin() + data + 8 + 100));
  fs::remove(scratch);
}

// The class, outlet and action names must match those the interface file target registers in its
// bundle; a rename there needs one here. Objects refer to each other by id, also ahead of their
// definition, as the field does with ctl.
const char* const kInterfaceFile = R"({
  "format": "kv-interface", "version": 1,
  "owner": { "class": "Owner", "outlets": { "view": "panel", "window": "window" } },
  "objects": [
    { "id": "panel", "class": "Panel", "frame": [0, 0, 300, 200], "outlets": { "controller": "ctl" },
      "subviews": [
        { "id": "field", "class": "NSTextField", "frame": [10, 10, 60, 20], "tag": 3,
          "formatter": { "minimum": 20, "maximum": 400, "maximumFractionDigits": 1 },
          "floatValue": 120, "target": "ctl", "action": "changed:", "alignment": "right", "fontSize": 9,
          "editable": true, "bordered": false, "textColor": [1, 0, 0, 1], "nextKeyView": "menu" },
        { "id": "menu", "class": "NSPopUpButton", "frame": [80, 10, 90, 20], "items": ["1", "2", "3"],
          "selectedIndex": 1, "target": "ctl", "action": "changed:" },
        { "id": "check", "class": "NSButton", "frame": [180, 10, 90, 20], "title": "Sync",
          "buttonType": "checkbox", "state": 1, "hidden": false },
        { "id": "matrix", "class": "NSMatrix", "frame": [10, 40, 200, 20], "rows": 1, "columns": 4,
          "titles": ["1", "2", "3", "4"], "selectedColumn": 2, "target": "ctl", "action": "changed:" } ] },
    { "id": "ctl", "class": "Controller",
      "outlets": { "field": "field", "menu": "menu", "matrix": "matrix" } },
    { "id": "window", "class": "NSWindow", "contentRect": [0, 0, 300, 200],
      "styleMask": ["titled", "closable"], "title": "Panel", "opaque": true, "contentView": null } ] })";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seed_writer CORPUS_FOLDER\n");
    return 2;
  }
  const fs::path corpus = argv[1];
  // The place in the suite is the byte open_effect takes modulo the count, so each product gets
  // its own seeds as long as the count fits in a byte.
  for (std::size_t pick = 0; pick < kvfuzz::effect_bundles().size(); ++pick)
    write_effect_seeds(corpus, static_cast<std::uint8_t>(pick));
  write_archive_seeds(corpus);
  write_command_line_seeds(corpus);
  write_sound_file_seeds(corpus);
  const std::string text = kInterfaceFile;
  // The string's length leaves out the terminating zero, so the seed ends at the closing brace.
  write_seed(corpus / "interface_file", "panel", Bytes(text.begin(), text.end()));
  // The default curve, and one of four segments with a division of its own, as the kit copies them.
  kv_fuzz_kit::EnvelopeCurve curve;
  // Written before the edits below, which change this same curve object.
  write_seed(corpus / "clipboard", "default",
             NSArchiver::archivedDataWithRootObject(kv_fuzz_kit::EnvelopeClipboard::item(curve).get())->vector());
  curve.set_beat_snap_division(16.0f);
  curve.add_segment_to_end();
  curve.add_segment_to_end();
  curve.set_curve_point(1, 0.5f, 1.0f);
  write_seed(corpus / "clipboard", "four-segments",
             NSArchiver::archivedDataWithRootObject(kv_fuzz_kit::EnvelopeClipboard::item(curve).get())->vector());
  return 0;
}

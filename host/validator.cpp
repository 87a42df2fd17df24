/*
 * Runs a fixed sequence of named checks against one Audio Unit bundle and prints a PASS or FAIL
 * line for each, then the totals. A check body returns nothing when it passes and a reason when it
 * fails. The first check opens the shared instance effect_ and a later one initializes it, so the
 * order in run() matters: what follows depends on both. Checks that need another channel count,
 * another sample rate or untouched settings open an instance of their own. Those that move the
 * shared instance's parameters restore its saved state before they pass.
 */
#include "validator.h"

#include "host_error.h"
#include "record_checks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <set>
#include <sstream>

namespace kvhost {
namespace {

// The slice limit each instance is configured with. It is also the largest block rendered, and
// check_too_many_frames asks for one frame more.
constexpr UInt32 kMaxFrames = 4096;
constexpr double kSampleRate = 44100.0;
constexpr UInt32 kBlockSizes[] = {1, 7, 64, 512, kMaxFrames};
// A fixed seed gives each render the same noise, so a failure comes back at the same frame on the
// next run.
constexpr unsigned kNoiseSeed = 20240601;
// IDs no effect answers, and a scope no unit has.
constexpr AudioUnitPropertyID kUnknownProperties[] = {0x6B766E6F, 0xFFFFFFF0};
constexpr AudioUnitScope kUnknownScope = 1234;
constexpr AudioUnitParameterID kUnknownParameter = 0xFFFFFFF0;
// Where custom properties live: Apple's range from 64000 and the suite's from 80000.
constexpr AudioUnitPropertyID kCustomRanges[][2] = {{64000, 64256}, {80000, 80256}};
// Used in two ways: as guard bytes behind a buffer the effect writes into, and as surplus bytes
// appended to data the effect is given.
constexpr std::size_t kOversize = 64;
constexpr unsigned char kCanary = 0xA5;
constexpr double kSampleRates[] = {8000.0, 44100.0, 96000.0, 192000.0};
constexpr unsigned kSettingsSeed = 20261219;
constexpr unsigned kRandomRounds = 16;
constexpr UInt32 kShortRender = 1024;  // frames rendered per setting: every slot past its first control update

std::vector<float> snapshot(const HostedEffect& effect, const std::vector<AudioUnitParameterID>& ids) {
  std::vector<float> values;
  for (AudioUnitParameterID id : ids) values.push_back(effect.parameter(id));
  return values;
}

// The first parameter whose value differs from the expected one, or no reason.
std::optional<std::string> compare_values(const HostedEffect& effect, const std::vector<AudioUnitParameterID>& ids,
                                          const std::vector<float>& expected, const std::string& when) {
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const float value = effect.parameter(ids[i]);
    // Compared exactly, with no tolerance: an effect that rounds or quantizes what it is given
    // fails here. NaN differs from everything, itself included, so it fails too.
    if (value != expected[i]) {
      std::ostringstream reason;
      reason << "parameter " << ids[i] << " is " << value << " " << when << ", expected " << expected[i];
      return reason.str();
    }
  }
  return std::nullopt;
}

// A value of the parameter's range other than its current one.
float other_value(const ParameterDescription& parameter, float current) {
  // Whole-number parameters step up by one and wrap at the top: in a range of 0 to 5, 2 becomes 3
  // and 5 becomes 0. Others go to a quarter of the range, or to three quarters when they already
  // stand there: in 0 to 100 that is 25, or 75 from 25. The range must not be empty, or there is
  // no other value to return.
  if (parameter.unit == kAudioUnitParameterUnit_Indexed || parameter.unit == kAudioUnitParameterUnit_Boolean)
    return current < parameter.max ? std::floor(current) + 1.0f : parameter.min;
  const float quarter = parameter.min + (parameter.max - parameter.min) * 0.25f;
  return quarter != current ? quarter : parameter.min + (parameter.max - parameter.min) * 0.75f;
}

// Moves every writable parameter to another value of its range; returns the values now held.
std::vector<float> change_every_parameter(HostedEffect& effect, const std::vector<ParameterDescription>& parameters) {
  std::vector<float> values;
  for (const auto& p : parameters) {
    float value = effect.parameter(p.id);
    if ((p.flags & kAudioUnitParameterFlag_IsWritable) && p.min < p.max) {
      value = other_value(p, value);
      effect.set_parameter(p.id, value);
    }
    // A parameter that was not moved still gets its entry, which keeps the result in step with the
    // ID list. For a moved one this is the value sent, not one read back, so a following
    // compare_values also shows whether the set took effect.
    values.push_back(value);
  }
  return values;
}

// The copy is shallow and the source stays as it was, so each altered state can start from the
// same saved one. The cast is unchecked: state must be a dictionary.
CFRef<CFMutableDictionaryRef> mutable_copy(CFPropertyListRef state) {
  return CFRef<CFMutableDictionaryRef>(
      CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, static_cast<CFDictionaryRef>(state)));
}

// "8 kHz", "44.1 kHz".
std::string rate_text(double sample_rate) {
  std::ostringstream text;
  text << sample_rate / 1000.0 << " kHz";
  return text.str();
}

// A random value of the parameter's range; a whole one for indexed and boolean parameters.
float random_value(const ParameterDescription& parameter, std::mt19937& generator) {
  // The distribution needs min to be no greater than max, which callers ensure by testing
  // writable_range first.
  std::uniform_real_distribution<float> within(parameter.min, parameter.max);
  const float value = within(generator);
  const bool whole =
      parameter.unit == kAudioUnitParameterUnit_Indexed || parameter.unit == kAudioUnitParameterUnit_Boolean;
  // Rounding stays inside a range with whole bounds, but the two end values come up half as often:
  // in 0 to 3, only draws below 0.5 give 0, while 0.5 to 1.5 gives 1.
  return whole ? std::round(value) : value;
}

bool writable_range(const ParameterDescription& parameter) {
  return (parameter.flags & kAudioUnitParameterFlag_IsWritable) && parameter.min < parameter.max;
}

// The indexed parameters that share one range and one list of value strings (the type of every
// slot, say), in ID order, groups in the order of their first member. A range of more values
// than anyone steps through by hand is left out.
constexpr float kMostIndexedValues = 128.0f;

std::vector<std::vector<ParameterDescription>> indexed_groups(const std::vector<ParameterDescription>& parameters) {
  std::vector<std::vector<ParameterDescription>> groups;
  for (const auto& p : parameters) {
    // The limit is on the span, not the count: 0 to 127 has 128 values and is kept, 0 to 128 is
    // left out.
    if (p.unit != kAudioUnitParameterUnit_Indexed || !writable_range(p) || p.max - p.min >= kMostIndexedValues)
      continue;
    // Comparing with the first member is enough, since a parameter joins a group only when it
    // equals that member in range and strings. Grouping keeps the render count down: four slots
    // with the same ten types take ten settings together.
    auto same = std::find_if(groups.begin(), groups.end(), [&](const auto& group) {
      const auto& first = group.front();
      return first.min == p.min && first.max == p.max && first.value_strings == p.value_strings;
    });
    if (same == groups.end())
      groups.push_back({p});
    else
      same->push_back(p);
  }
  return groups;
}

std::size_t value_count(const std::vector<ParameterDescription>& group) {
  // Both ends count, so 0 to 3 gives 4. The conversion to an integer relies on indexed_groups
  // having bounded the span.
  return static_cast<std::size_t>(group.front().max - group.front().min) + 1;
}

// "Effect 1 Type \"Low Pass\"", or "Effect 1 Stages 2" for a value without a string.
std::string describe_value(const std::vector<ParameterDescription>& group, std::size_t value) {
  const auto& first = group.front();
  // Here value is an offset from the minimum, not the parameter's value: in a range of 1 to 4,
  // offset 0 picks the first string, or prints as 1 when there are no strings.
  if (value < first.value_strings.size()) return first.name + " \"" + first.value_strings[value] + "\"";
  std::ostringstream text;
  text << first.name << " " << first.min + static_cast<float>(value);
  return text.str();
}

// The returned strings are borrowed from the dictionary and stay valid only as long as it holds
// them. Keys that are not strings are skipped, and the order is whatever the dictionary gives.
std::vector<CFStringRef> keys_of(CFDictionaryRef dictionary) {
  std::vector<const void*> keys(static_cast<std::size_t>(CFDictionaryGetCount(dictionary)));
  CFDictionaryGetKeysAndValues(dictionary, keys.data(), nullptr);
  std::vector<CFStringRef> strings;
  for (const void* key : keys)
    if (CFGetTypeID(key) == CFStringGetTypeID()) strings.push_back(static_cast<CFStringRef>(key));
  return strings;
}

}  // namespace

// The bundle path is kept because later checks open further instances from it. The stream is held
// by reference and must outlive the validator.
Validator::Validator(std::filesystem::path bundle, std::ostream& out) : bundle_(std::move(bundle)), out_(out) {}

// Runs the body at once, so bodies may capture the caller's locals by reference. A HostError
// counts as a failure of this check and the run goes on; any other exception leaves run().
// Whatever the body had changed before it failed stays changed for the checks that follow.
void Validator::check(const std::string& name, const Check& body) {
  ++checks_;
  std::optional<std::string> reason;
  try {
    reason = body();
  } catch (const HostError& error) {
    reason = error.what();
  }
  if (reason) {
    out_ << "FAIL " << name << ": " << *reason << "\n";
    failures_.push_back(name);
  } else {
    out_ << "PASS " << name << "\n";
  }
}

// Returns the names of the failed checks in the order they ran; an empty list means that all
// passed.
std::vector<std::string> Validator::run() {
  check("open", [&]() -> std::optional<std::string> {
    effect_ = std::make_unique<HostedEffect>(bundle_);
    return std::nullopt;
  });
  // When the constructor throws, the assignment never happens and effect_ stays null. The checks
  // below dereference it without a test, so they are skipped.
  if (effect_) {
    check("parameter info and value strings", [&] { return check_parameter_info(); });
    check("property answers", [&] { return check_property_answers(); });
    check("unknown properties, scopes and elements refused", [&] { return check_unknown_properties(); });
    check("unknown parameters and non-finite values refused", [&] { return check_bad_parameters(); });
    // Set as the last step of the check, so an exception from configure or initialize leaves it
    // false and no render is tried on an instance that is not ready.
    bool initialized = false;
    check("initialize", [&]() -> std::optional<std::string> {
      // Stereo is preferred and mono is the fallback. The checks that render without a channel
      // count of their own use this choice from here on.
      channels_ = effect_->supports_channels(2) ? 2 : 1;
      effect_->configure(kSampleRate, channels_, kMaxFrames);
      effect_->initialize();
      initialized = true;
      return std::nullopt;
    });
    if (initialized) {
      for (UInt32 channels : {1u, 2u}) {
        // A channel count the effect does not offer is passed over rather than failed, so the
        // number of checks differs between effects.
        if (!effect_->supports_channels(channels)) continue;
        for (UInt32 block : kBlockSizes)
          check("render " + std::string(channels == 1 ? "mono" : "stereo") + " in slices of " + std::to_string(block),
                [&] { return check_render(channels, block); });
      }
      check("more frames than the maximum refused", [&] { return check_too_many_frames(); });
      check("reset", [&] { return check_reset(); });
      check("state round trip", [&] { return check_state_round_trip(); });
      check("short and oversized custom property data", [&] { return check_custom_property_sizes(); });
      check("state of another component refused", [&] { return check_foreign_state(); });
      check("truncated state refused", [&] { return check_truncated_state(); });
      check("non-dictionary state refused", [&] { return check_non_dictionary_state(); });
      // Has to come after the refusal checks: it renders on the same shared instance they were run
      // against, to show that the refused input did not break it.
      check("renders after the bad inputs", [&] { return check_still_renders(); });
      for (double rate : kSampleRates)
        check("render every value of every indexed parameter at " + rate_text(rate),
              [&] { return check_indexed_values_at(rate); });
      check("render with random settings", [&] { return check_random_settings(); });
      check("render with out-of-range values through restored state", [&] { return check_out_of_range_state(); });
      // Without this test an effect that has no sequence properties would report a pass for a
      // check that wrote nothing.
      if (!record_properties(*effect_).empty())
        check("render random well-formed sequence records, kept byte for byte by a state round trip",
              [&] { return check_random_records(); });
    }
  }
  out_ << checks_ << " checks, " << failures_.size() << " failed\n";
  return failures_;
}

// Gives an instance apart from effect_, so settings and audio history from earlier checks cannot
// reach it. The format and the slice limit are set before initialize, since an Audio Unit sets
// itself up for them there.
std::unique_ptr<HostedEffect> Validator::open_initialized(UInt32 channels, double sample_rate) const {
  auto effect = std::make_unique<HostedEffect>(bundle_);
  effect->configure(sample_rate, channels, kMaxFrames);
  effect->initialize();
  return effect;
}

// Feeds noise through the effect slice by slice and fails on the first error status or non-finite
// sample. The levels are not judged, only that each sample is a number. The generator starts
// afresh on each call, so two calls with the same arguments feed identical input.
std::optional<std::string> Validator::render_noise(HostedEffect& effect, UInt32 channels, UInt32 block,
                                                   std::size_t frames) const {
  std::mt19937 generator(kNoiseSeed);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  std::vector<std::vector<float>> input(channels, std::vector<float>(block));
  std::vector<std::vector<float>> output(channels, std::vector<float>(block));
  std::vector<const float*> in;
  std::vector<float*> out;
  // One buffer per channel. The pointers stay good for the whole call because the vectors are not
  // resized after this.
  for (UInt32 c = 0; c < channels; ++c) {
    in.push_back(input[c].data());
    out.push_back(output[c].data());
  }
  // Only whole slices are rendered, so frames is a minimum: 8192 frames in slices of 7 take 1171
  // slices, 8197 frames in all.
  for (std::size_t done = 0; done < frames; done += block) {
    for (auto& channel : input)
      for (auto& sample : channel) sample = noise(generator);
    const OSStatus status = effect.try_render(in.data(), out.data(), block);
    if (status != noErr) return "render at frame " + std::to_string(done) + " gave " + status_text(status);
    // Looked at after each slice, before the next one overwrites the buffer. With slices of 7,
    // sample 3 of the slice that starts at 14 is reported as frame 17.
    for (UInt32 c = 0; c < channels; ++c)
      for (UInt32 i = 0; i < block; ++i)
        if (!std::isfinite(output[c][i]))
          return "output not finite at frame " + std::to_string(done + i) + ", channel " + std::to_string(c);
  }
  return std::nullopt;
}

std::optional<std::string> Validator::check_parameter_info() {
  const auto ids = effect_->parameter_ids();
  if (std::set<AudioUnitParameterID>(ids.begin(), ids.end()).size() != ids.size())
    return "the parameter list repeats an ID";
  for (AudioUnitParameterID id : ids) {
    const ParameterDescription p = effect_->describe_parameter(id);
    const std::string which = "parameter " + std::to_string(id);
    if (p.name.empty()) return which + " has no name";
    if (!(p.flags & kAudioUnitParameterFlag_IsReadable)) return which + " is not readable";
    // Finiteness is tested first because the comparisons after it are all false for NaN and would
    // let it through.
    if (!std::isfinite(p.min) || !std::isfinite(p.max) || !std::isfinite(p.default_value) || p.min > p.max ||
        p.default_value < p.min || p.default_value > p.max)
      return which + " has a default outside its range";
    // Value strings are optional, but where there are some, each whole step needs one: a range of
    // 0 to 3 needs 4.
    if (!p.value_strings.empty()) {
      // Compared as floating point: a huge range does not fit an integer count.
      if (static_cast<double>(p.value_strings.size()) != std::floor(p.max - p.min) + 1.0)
        return which + " has " + std::to_string(p.value_strings.size()) + " value strings for its range";
      if (std::any_of(p.value_strings.begin(), p.value_strings.end(), [](auto& s) { return s.empty(); }))
        return which + " has an empty value string";
    }
    // This holds only while nothing has set a parameter on effect_, so the check has to run before
    // those that do.
    if (effect_->parameter(id) != p.default_value) return which + " does not start at its default";
  }
  return std::nullopt;
}

std::optional<std::string> Validator::check_property_answers() {
  const AudioUnit unit = effect_->unit();
  struct Expected {
    AudioUnitPropertyID id;
    AudioUnitScope scope;
    const char* name;
    UInt32 size;  // exact size, or 0 when any whole number of `unit_size` items will do
    UInt32 unit_size;
  };
  const Expected expected[] = {
      {kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, "supported channels", 0, sizeof(AUChannelInfo)},
      {kAudioUnitProperty_Latency, kAudioUnitScope_Global, "latency", sizeof(Float64), 0},
      {kAudioUnitProperty_TailTime, kAudioUnitScope_Global, "tail time", sizeof(Float64), 0},
      {kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, "class info", sizeof(CFPropertyListRef), 0},
      {kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, "parameter list", 0, sizeof(AudioUnitParameterID)},
      {kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, "maximum frames", sizeof(UInt32), 0},
      {kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, "input format", sizeof(AudioStreamBasicDescription), 0},
      {kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, "output format", sizeof(AudioStreamBasicDescription),
       0},
  };
  // For each property the size is asked first, then the value is read into a buffer of that size
  // with guard bytes behind it. The read must stay within the size the effect itself reported.
  for (const auto& property : expected) {
    UInt32 size = 0;
    Boolean writable = false;
    const OSStatus status = AudioUnitGetPropertyInfo(unit, property.id, property.scope, 0, &size, &writable);
    if (status != noErr) return std::string(property.name) + " info gave " + status_text(status);
    // A fixed-size answer must match exactly, while a list must hold at least one whole item: with
    // 4-byte parameter IDs, 12 bytes is a list of three, and 0 or 10 bytes fails.
    if (property.size ? size != property.size : (size == 0 || size % property.unit_size != 0))
      return std::string(property.name) + " has size " + std::to_string(size);
    std::vector<unsigned char> buffer(size + kOversize, kCanary);
    UInt32 got = size;
    const OSStatus read = AudioUnitGetProperty(unit, property.id, property.scope, 0, buffer.data(), &got);
    if (read != noErr) return std::string(property.name) + " gave " + status_text(read);
    // The size handed back and the guard bytes are separate evidence: an effect can report the
    // right size and still have written further.
    if (got > size || std::any_of(buffer.begin() + size, buffer.end(), [](auto b) { return b != kCanary; }))
      return std::string(property.name) + " wrote past the size it reported";
    if (property.id == kAudioUnitProperty_ClassInfo) {
      CFPropertyListRef state = nullptr;
      std::memcpy(&state, buffer.data(), sizeof(state));
      // The caller owns the class info it reads, so it is wrapped before the test and the failing
      // return gives it up as well.
      CFRef<CFPropertyListRef> owned(state);
      if (!state || CFGetTypeID(state) != CFDictionaryGetTypeID()) return "class info is not a dictionary";
    }
  }
  for (double seconds : {effect_->latency(), effect_->tail()})
    if (!std::isfinite(seconds) || seconds < 0.0) return "latency or tail is not a finite, non-negative time";

  // A buffer smaller than the answer is refused or filled only as far as it goes.
  unsigned char small[sizeof(Float64) + kOversize];
  std::memset(small, kCanary, sizeof(small));
  // Offers 4 bytes for an 8-byte answer. The effect may refuse or fill those 4, but the bytes from
  // the fifth on must keep their pattern whichever it does.
  UInt32 size = sizeof(Float64) / 2;
  const OSStatus status =
      AudioUnitGetProperty(unit, kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, small, &size);
  if ((status == noErr && size > sizeof(Float64) / 2) ||
      std::any_of(small + sizeof(Float64) / 2, small + sizeof(small), [](auto b) { return b != kCanary; }))
    return "latency read into a short buffer overran it";
  return std::nullopt;
}

std::optional<std::string> Validator::check_unknown_properties() {
  const AudioUnit unit = effect_->unit();
  unsigned char buffer[64] = {};
  for (AudioUnitPropertyID id : kUnknownProperties) {
    UInt32 size = sizeof(buffer);
    Boolean writable = false;
    if (AudioUnitGetPropertyInfo(unit, id, kAudioUnitScope_Global, 0, &size, &writable) == noErr)
      return "unknown property " + std::to_string(id) + " has info";
    size = sizeof(buffer);
    if (AudioUnitGetProperty(unit, id, kAudioUnitScope_Global, 0, buffer, &size) == noErr)
      return "unknown property " + std::to_string(id) + " was read";
    if (AudioUnitSetProperty(unit, id, kAudioUnitScope_Global, 0, buffer, sizeof(buffer)) == noErr)
      return "unknown property " + std::to_string(id) + " was written";
  }
  UInt32 size = sizeof(AudioStreamBasicDescription);
  AudioStreamBasicDescription format{};
  if (AudioUnitGetProperty(unit, kAudioUnitProperty_StreamFormat, kUnknownScope, 0, &format, &size) == noErr)
    return "stream format answered in an unknown scope";
  size = sizeof(format);
  if (AudioUnitGetProperty(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 99, &format, &size) == noErr)
    return "stream format answered for an unknown input element";
  const auto ids = effect_->parameter_ids();
  if (!ids.empty()) {
    // The parameter ID is a real one, so the scope is the only thing wrong with the request.
    AudioUnitParameterValue value = 0.0f;
    if (AudioUnitGetParameter(unit, ids.front(), kUnknownScope, 0, &value) == noErr)
      return "parameter read in an unknown scope";
    AudioUnitParameterInfo info{};
    size = sizeof(info);
    // For parameter info the element argument carries the parameter ID, which is why an ID stands
    // where other calls pass 0.
    if (AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterInfo, kUnknownScope, ids.front(), &info, &size) == noErr)
      return "parameter info answered in an unknown scope";
  }
  return std::nullopt;
}

std::optional<std::string> Validator::check_bad_parameters() {
  const AudioUnit unit = effect_->unit();
  AudioUnitParameterValue value = 0.0f;
  if (AudioUnitGetParameter(unit, kUnknownParameter, kAudioUnitScope_Global, 0, &value) == noErr)
    return "an unknown parameter was read";
  if (AudioUnitSetParameter(unit, kUnknownParameter, kAudioUnitScope_Global, 0, 0.0f, 0) == noErr)
    return "an unknown parameter was set";
  AudioUnitParameterInfo info{};
  UInt32 size = sizeof(info);
  if (AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, kUnknownParameter, &info,
                           &size) == noErr)
    return "an unknown parameter has info";
  const float non_finite[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity()};
  for (AudioUnitParameterID id : effect_->parameter_ids()) {
    const float before = effect_->parameter(id);
    // The status is ignored on purpose of the test: the effect may return an error or quietly drop
    // the value. What counts is that the parameter still holds what it did before all three
    // attempts.
    for (float bad : non_finite) AudioUnitSetParameter(unit, id, kAudioUnitScope_Global, 0, bad, 0);
    if (effect_->parameter(id) != before) return "parameter " + std::to_string(id) + " took a non-finite value";
  }
  return std::nullopt;
}

std::optional<std::string> Validator::check_render(UInt32 channels, UInt32 block) {
  // A new instance for each combination, since the channel count is fixed when the unit is
  // initialized. The 8192 frames come to 2 slices at the largest block and 8192 at the smallest.
  auto effect = open_initialized(channels);
  return render_noise(*effect, channels, block, 2 * kMaxFrames);
}

std::optional<std::string> Validator::check_too_many_frames() {
  const UInt32 frames = kMaxFrames + 1;
  // The buffers hold the full 4097 frames, so an effect that wrongly processes the slice still
  // stays inside them. Input and output share the same memory here.
  std::vector<std::vector<float>> buffers(channels_, std::vector<float>(frames));
  std::vector<const float*> in;
  std::vector<float*> out;
  for (auto& buffer : buffers) {
    in.push_back(buffer.data());
    out.push_back(buffer.data());
  }
  const OSStatus status = effect_->try_render(in.data(), out.data(), frames);
  // Only this error code passes; refusing the slice with a different one is a failure too.
  if (status != kAudioUnitErr_TooManyFramesToProcess)
    return "a slice of " + std::to_string(frames) + " frames gave " + status_text(status);
  return std::nullopt;
}

std::optional<std::string> Validator::check_reset() {
  // Rendering first gives the effect some history, so that reset has something to clear before the
  // second render.
  if (auto reason = render_noise(*effect_, channels_, 512, kMaxFrames)) return reason;
  effect_->reset();
  return render_noise(*effect_, channels_, 512, kMaxFrames);
}

std::optional<std::string> Validator::check_state_round_trip() {
  const auto parameters = effect_->parameters();
  std::vector<AudioUnitParameterID> ids;
  for (const auto& p : parameters) ids.push_back(p.id);
  const auto original_values = snapshot(*effect_, ids);
  // Both the values and the state are taken before anything moves, so that they describe the same
  // moment.
  const auto original = effect_->save_state();

  const auto changed_values = change_every_parameter(*effect_, parameters);
  if (auto reason = compare_values(*effect_, ids, changed_values, "after being set")) return reason;
  const auto changed = effect_->save_state();

  // The parameters stand at their changed values now, so a restore that does nothing cannot pass.
  // Going back to the changed state afterwards tests the other direction in the same way.
  effect_->restore_state(original.get(), "the saved state");
  if (auto reason = compare_values(*effect_, ids, original_values, "after restoring")) return reason;
  effect_->restore_state(changed.get(), "the changed state");
  if (auto reason = compare_values(*effect_, ids, changed_values, "after restoring the changed state")) return reason;

  // A second instance has never held the changed values, so they can only come from the state
  // itself.
  auto fresh = open_initialized(channels_);
  fresh->restore_state(changed.get(), "the changed state");
  if (auto reason = compare_values(*fresh, ids, changed_values, "in a second instance")) return reason;
  // Leaves the shared instance as it was found, for the checks that follow.
  effect_->restore_state(original.get(), "the saved state");
  return std::nullopt;
}

std::optional<std::string> Validator::check_custom_property_sizes() {
  const AudioUnit unit = effect_->unit();
  for (const auto& range : kCustomRanges) {
    // The upper bound is exclusive. IDs that have no info, are read-only or have size 0 are
    // skipped, so an effect without custom properties passes.
    for (AudioUnitPropertyID id = range[0]; id < range[1]; ++id) {
      UInt32 size = 0;
      Boolean writable = false;
      if (AudioUnitGetPropertyInfo(unit, id, kAudioUnitScope_Global, 0, &size, &writable) != noErr || !writable ||
          size == 0)
        continue;
      const std::string which = "property " + std::to_string(id);
      std::vector<unsigned char> original(size);
      UInt32 got = size;
      if (AudioUnitGetProperty(unit, id, kAudioUnitScope_Global, 0, original.data(), &got) != noErr || got != size)
        return which + " cannot be read at its reported size";
      // Reads the property again each time it is called, so it can be used after each kind of
      // write.
      auto unchanged = [&]() {
        std::vector<unsigned char> now(size);
        UInt32 now_size = size;
        return AudioUnitGetProperty(unit, id, kAudioUnitScope_Global, 0, now.data(), &now_size) == noErr &&
               now == original;
      };

      // Exactly sized heap copies, so a read past the data is a read past the allocation.
      std::vector<unsigned char> short_data(original.begin(), original.end() - 1);
      // One byte short of the full size must be refused. For a one-byte property this is a write
      // of length 0.
      if (AudioUnitSetProperty(unit, id, kAudioUnitScope_Global, 0, short_data.data(), size - 1) == noErr)
        return which + " accepted " + std::to_string(size - 1) + " of its " + std::to_string(size) + " bytes";
      if (AudioUnitSetProperty(unit, id, kAudioUnitScope_Global, 0, nullptr, 0) == noErr)
        return which + " accepted no data";
      if (!unchanged()) return which + " changed on a refused write";

      std::vector<unsigned char> long_data(original);
      long_data.resize(size + kOversize, kCanary);
      // The status is not tested, because refusing and taking only the leading bytes are both
      // allowed. Those leading bytes are the original ones, so the property reads the same in
      // either case.
      AudioUnitSetProperty(unit, id, kAudioUnitScope_Global, 0, long_data.data(),
                           static_cast<UInt32>(long_data.size()));
      if (!unchanged()) return which + " took more than its own size from oversized data";
    }
  }
  return std::nullopt;
}

std::optional<std::string> Validator::check_foreign_state() {
  const auto ids = effect_->parameter_ids();
  const auto state = effect_->save_state();
  // Moved after the state was saved, so the parameters differ from what it holds. If a refused
  // state were applied in part, its values would show in the comparison below.
  const auto changed = change_every_parameter(*effect_, effect_->parameters());

  for (CFStringRef key : {CFSTR("type"), CFSTR("subtype"), CFSTR("manufacturer")}) {
    // Starts again from the saved state for each key, so exactly one part of the identity is wrong
    // at a time.
    auto foreign = mutable_copy(state.get());
    const void* identity = CFDictionaryGetValue(foreign.get(), key);
    SInt64 code = 0;
    if (!identity || CFGetTypeID(identity) != CFNumberGetTypeID() ||
        !CFNumberGetValue(static_cast<CFNumberRef>(identity), kCFNumberSInt64Type, &code))
      return "the state has no number under '" + to_std_string(key) + "'";
    // Flips the lowest bit in each of the four bytes, so the code is sure to differ: 'Dorn'
    // becomes 'Enso'.
    code ^= 0x01010101;
    CFRef<CFNumberRef> other(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &code));
    CFDictionarySetValue(foreign.get(), key, other.get());
    if (effect_->try_restore_state(foreign.get()) == noErr)
      return "a state with another '" + to_std_string(key) + "' was accepted";
    if (auto reason = compare_values(*effect_, ids, changed, "after a refused state")) return reason;
  }
  effect_->restore_state(state.get(), "the saved state");
  return std::nullopt;
}

std::optional<std::string> Validator::check_truncated_state() {
  const auto state = effect_->save_state();
  const auto dictionary = static_cast<CFDictionaryRef>(state.get());
  bool any_data = false;
  for (CFStringRef key : keys_of(dictionary)) {
    const void* value = CFDictionaryGetValue(dictionary, key);
    // Only data values that are not empty can be cut; the rest are passed over.
    if (CFGetTypeID(value) != CFDataGetTypeID() || CFDataGetLength(static_cast<CFDataRef>(value)) == 0) continue;
    any_data = true;
    const auto data = static_cast<CFDataRef>(value);
    auto truncated = mutable_copy(state.get());
    // Integer division always gives fewer bytes than before: 100 become 50, and 1 becomes 0.
    CFRef<CFDataRef> half(CFDataCreate(kCFAllocatorDefault, CFDataGetBytePtr(data), CFDataGetLength(data) / 2));
    CFDictionarySetValue(truncated.get(), key, half.get());
    if (effect_->try_restore_state(truncated.get()) == noErr)
      return "a state with '" + to_std_string(key) + "' cut in half was accepted";
    // A fresh copy, so the wrong type is the only fault in it and the halved data of the first
    // attempt plays no part.
    auto wrong_type = mutable_copy(state.get());
    CFDictionarySetValue(wrong_type.get(), key, CFSTR("not data"));
    if (effect_->try_restore_state(wrong_type.get()) == noErr)
      return "a state with a string under '" + to_std_string(key) + "' was accepted";
  }
  effect_->restore_state(state.get(), "the saved state");
  // With no data in the state the loop tested nothing, which is reported as a failure rather than
  // a pass.
  if (!any_data) return "the state holds no data to truncate";
  return std::nullopt;
}

std::optional<std::string> Validator::check_non_dictionary_state() {
  const SInt32 number = 7;
  CFRef<CFNumberRef> a_number(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &number));
  const void* items[] = {CFSTR("an array")};
  CFRef<CFArrayRef> an_array(CFArrayCreate(kCFAllocatorDefault, items, 1, &kCFTypeArrayCallBacks));
  const CFPropertyListRef states[] = {nullptr, CFSTR("a string"), a_number.get(), an_array.get()};
  for (CFPropertyListRef state : states)
    if (effect_->try_restore_state(state) == noErr) return "a state that is not a dictionary was accepted";
  // Goes to the property directly to pass a null pointer with length 0, a write that carries no
  // state at all.
  if (AudioUnitSetProperty(effect_->unit(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, nullptr, 0) ==
      noErr)
    return "a class info write without data was accepted";
  return std::nullopt;
}

std::optional<std::string> Validator::check_still_renders() {
  return render_noise(*effect_, channels_, 512, kMaxFrames);
}

// Under every value of the first group (the slots' types), every value of each other group in
// turn, all members of a group together.
std::optional<std::string> Validator::check_indexed_values_at(double sample_rate) {
  auto effect = open_initialized(channels_, sample_rate);
  const auto groups = indexed_groups(effect->parameters());
  // An effect without such parameters is still rendered once, so the sample rate gets its test.
  if (groups.empty()) return render_noise(*effect, channels_, 256, kShortRender);
  auto set_group = [&](const std::vector<ParameterDescription>& group, std::size_t value) {
    for (const auto& p : group) effect->set_parameter(p.id, p.min + static_cast<float>(value));
  };
  const auto& slots = groups.front();
  // The work grows with the sum of the other groups, not their product: 4 types with groups of 3
  // and 5 values take 4 * (1 + 3 + 5) = 36 renders. The other groups are not set back between
  // types, so from the second type on each starts out at its last value.
  for (std::size_t type = 0; type < value_count(slots); ++type) {
    set_group(slots, type);
    if (auto reason = render_noise(*effect, channels_, 256, kShortRender))
      return describe_value(slots, type) + ": " + *reason;
    for (std::size_t g = 1; g < groups.size(); ++g)
      for (std::size_t value = 0; value < value_count(groups[g]); ++value) {
        set_group(groups[g], value);
        if (auto reason = render_noise(*effect, channels_, 256, kShortRender))
          return describe_value(groups[g], value) + " under " + describe_value(slots, type) + ": " + *reason;
      }
  }
  return std::nullopt;
}

std::optional<std::string> Validator::check_random_settings() {
  auto effect = open_initialized(channels_);
  const auto parameters = effect->parameters();
  // One generator runs through all rounds, so the settings of round 5 can be had again only by
  // drawing rounds 0 to 4 first, with the parameters in the same order. The instance is kept as
  // well, so each round starts with the audio history of the one before.
  std::mt19937 generator(kSettingsSeed);
  for (unsigned round = 0; round < kRandomRounds; ++round) {
    for (const auto& p : parameters)
      if (writable_range(p)) effect->set_parameter(p.id, random_value(p, generator));
    if (auto reason = render_noise(*effect, channels_, 512, kShortRender))
      return "round " + std::to_string(round) + " (seed " + std::to_string(kSettingsSeed) + "): " + *reason;
  }
  return std::nullopt;
}

// Every parameter a whole range below its minimum, then above its maximum (where that is still
// a float), saved in one instance and restored into another.
std::optional<std::string> Validator::check_out_of_range_state() {
  const auto parameters = effect_->parameters();
  for (bool above : {false, true}) {
    auto source = open_initialized(channels_);
    for (const auto& p : parameters) {
      // Worked out in double so that a huge range does not overflow. The span is at least 1: 0 to
      // 1 gives -1 and 2, and 20 to 20000 gives -19960 and 39980.
      const double span = std::max(static_cast<double>(p.max) - p.min, 1.0);
      const double value = above ? p.max + span : p.min - span;
      // A value beyond the largest float cannot be sent, so that parameter stays at its default.
      if (writable_range(p) && std::fabs(value) <= std::numeric_limits<float>::max())
        source->set_parameter(p.id, static_cast<float>(value));
    }
    const auto state = source->save_state();
    auto restored = open_initialized(channels_);
    restored->restore_state(state.get(), "a state of out-of-range values");
    if (auto reason = render_noise(*restored, channels_, 512, kShortRender))
      return std::string(above ? "above" : "below") + " the ranges: " + *reason;
  }
  return std::nullopt;
}

// Eight random records in one instance, its state restored into another: the records read back
// the same, but for their first word (the editors' change counter, which a restore sets), and
// both render.
std::optional<std::string> Validator::check_random_records() {
  auto source = open_initialized(channels_);
  // The same generator draws the settings and then the records, so a change in the parameter list
  // changes the records too.
  std::mt19937 generator(kSettingsSeed);
  for (const auto& p : source->parameters())
    if (writable_range(p)) source->set_parameter(p.id, random_value(p, generator));
  // The list comes from the source but also serves for the restored instance, since both are
  // opened from the same bundle.
  const auto properties = record_properties(*source);
  HeldRecords written;
  if (auto reason = write_random_records(*source, properties, generator, written)) return reason;
  if (auto reason = render_noise(*source, channels_, 512, kShortRender)) return reason;

  const auto state = source->save_state();
  auto restored = open_initialized(channels_);
  restored->restore_state(state.get(), "the saved state");
  // Compared before the restored instance renders, so a difference comes from saving or restoring
  // and not from its processing.
  if (auto reason = compare_records(*restored, properties, written)) return reason;
  return render_noise(*restored, channels_, 512, kShortRender);
}

}  // namespace kvhost

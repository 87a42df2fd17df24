/*
 * Implements the kvhost commands: a table maps each command name to its accepted options, its
 * positionals and the function that runs it. run_kvhost picks the entry, parses the remaining
 * words against it and calls the function, whose result it returns; errors leave as HostErrors.
 * The commands that render, save or draw share one order: configure the effect, initialize it,
 * apply --preset and --set, then produce the output. Output files are written first and committed
 * last, so an exception on the way skips the commit.
 */
#include "commands.h"

#include "command_line.h"
#include "effect_editor.h"
#include "host_error.h"
#include "hosted_effect.h"
#include "offline_render.h"
#include "output_file.h"
#include "parameter_assignment.h"
#include "preset_file.h"
#include "progress_bar.h"
#include "validator.h"
#include "wav_file.h"

#include <AppKit/AppKit.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <iomanip>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>

namespace kvhost {
namespace {

using Kind = OptionSpec::Kind;

// Printed as it stands by the help command. It is not derived from the table in commands(), so a
// new command or option has to be entered in both.
constexpr const char* kUsage = R"(usage: kvhost COMMAND [ARGUMENTS]

  list                                  installed components
  info EFFECT [--json]                  parameters, channel configurations, latency, tail, version
  render EFFECT -i IN.wav -o OUT.wav    render a file through the effect
         [--preset FILE.aupreset] [--set NAME_OR_ID=VALUE]... [--host-tempo BPM] [--block FRAMES]
  preset EFFECT [--preset IN] [--set NAME_OR_ID=VALUE]... -o OUT.aupreset
                                        write the effect's state as a preset
  validate EFFECT                       conformance run; non-zero exit on any failure
  snapshot EFFECT -o VIEW.png [--preset FILE.aupreset] [--set NAME_OR_ID=VALUE]...
                                        draw the effect's editor to a PNG (no display needed)
  edit EFFECT [--preset FILE.aupreset] [--set NAME_OR_ID=VALUE]... [--save FILE.aupreset]
       [-i IN.wav -o OUT.wav]           the editor in an X11 window on the live effect; on
                                        closing, the state goes to --save and IN.wav is
                                        rendered through the edited effect to OUT.wav
  help                                  this text

EFFECT is a component name, searched on KV_COMPONENT_PATH and then in the build's Components
folder, or a path to a .component bundle. An output named - is standard output.
)";

constexpr UInt32 kDefaultBlock = 512;
// The largest value --block accepts; the smallest is 1.
constexpr UInt32 kMaxBlock = 16384;
// The rate a preset is made at; the state does not depend on it.
constexpr double kPresetSampleRate = 44100.0;

const std::map<AudioUnitParameterUnit, const char*> kUnitNames = {
    {kAudioUnitParameterUnit_Generic, "Generic"},
    {kAudioUnitParameterUnit_Indexed, "Indexed"},
    {kAudioUnitParameterUnit_Boolean, "Boolean"},
    {kAudioUnitParameterUnit_Percent, "Percent"},
    {kAudioUnitParameterUnit_Seconds, "Seconds"},
    {kAudioUnitParameterUnit_Hertz, "Hertz"},
    {kAudioUnitParameterUnit_Decibels, "Decibels"},
    {kAudioUnitParameterUnit_LinearGain, "LinearGain"},
    {kAudioUnitParameterUnit_MixerFaderCurve1, "MixerFaderCurve1"},
    {kAudioUnitParameterUnit_BPM, "BPM"},
    {kAudioUnitParameterUnit_Beats, "Beats"},
    {kAudioUnitParameterUnit_Milliseconds, "Milliseconds"},
};

// A unit outside the table is still shown, by its number: 99 would print as "Unit 99".
std::string unit_name(AudioUnitParameterUnit unit) {
  auto found = kUnitNames.find(unit);
  return found != kUnitNames.end() ? found->second : "Unit " + std::to_string(unit);
}

// The shortest decimal that reads back as the same float, so 0.333f prints as 0.333.
double shortest(float value) {
  // to_chars writes no terminating null, so the end pointer it returns is what bounds the text
  // when it is read back as a double. Widening the float directly would carry its rounding error
  // along, giving about 0.33300000429 for 0.333f.
  char text[32];
  auto end = std::to_chars(text, text + sizeof(text), value).ptr;
  double widened = 0.0;
  std::from_chars(text, end, widened);
  return widened;
}

// The ordered JSON type keeps the keys in the order they are added here.
nlohmann::ordered_json info_json(const HostedEffect& effect, const std::vector<ParameterDescription>& parameters) {
  nlohmann::ordered_json info;
  info["name"] = effect.name();
  info["version"] = version_text(effect.version());
  // Set to an array explicitly, so that an effect without parameters gives [] rather than null.
  // The channels below are treated the same way.
  info["parameters"] = nlohmann::ordered_json::array();
  // The JSON library reads a braced list made up wholly of pairs that start with a string as an
  // object, so each parameter becomes one object with named fields.
  for (const auto& parameter : parameters)
    info["parameters"].push_back({{"id", parameter.id},
                                  {"name", parameter.name},
                                  {"unit", unit_name(parameter.unit)},
                                  {"min", shortest(parameter.min)},
                                  {"max", shortest(parameter.max)},
                                  {"default", shortest(parameter.default_value)},
                                  {"value_strings", parameter.value_strings}});
  info["channels"] = nlohmann::ordered_json::array();
  // These pairs hold numbers, not a string and a value, so each becomes a nested array such as [1,
  // 2] for one channel in and two out.
  for (const auto& configuration : effect.channel_configurations())
    info["channels"].push_back({configuration.inChannels, configuration.outChannels});
  info["latency"] = effect.latency();
  info["tail"] = effect.tail();
  return info;
}

// As an output stream prints the shortest decimal of the value.
std::string number_text(float value) {
  // The stream's default precision is six significant digits, so the table can show less than the
  // JSON does: 12345.678f prints here as 12345.7.
  std::ostringstream text;
  text << shortest(value);
  return text.str();
}

void print_info_table(const HostedEffect& effect, const std::vector<ParameterDescription>& parameters,
                      std::ostream& out) {
  out << effect.name() << "  version " << version_text(effect.version()) << "\n";
  out << "channels:";
  for (const auto& configuration : effect.channel_configurations())
    out << " " << configuration.inChannels << " in/" << configuration.outChannels << " out";
  out << "\nlatency: " << effect.latency() << " s   tail: " << effect.tail() << " s\n";
  out << "parameters:\n";
  // Every column is as wide as its widest value and two blanks, so that no two values run together.
  using Row = std::array<std::string, 6>;
  const Row heading = {"ID", "name", "unit", "min", "max", "default"};
  // All rows are turned into text before anything is printed, because a column's width depends on
  // every value in it. The rows keep the order of the parameters, and the printing loop below
  // relies on that to pair rows[p] with parameters[p].
  std::vector<Row> rows;
  for (const auto& parameter : parameters)
    rows.push_back({std::to_string(parameter.id), parameter.name, unit_name(parameter.unit), number_text(parameter.min),
                    number_text(parameter.max), number_text(parameter.default_value)});
  std::array<std::size_t, 6> widths{};
  for (std::size_t column = 0; column < heading.size(); ++column) {
    // The heading sets the least width: "default" has 7 characters, so its column is at least 9
    // wide, even with no parameters at all.
    widths[column] = heading[column].size() + 2;
    for (const Row& row : rows) widths[column] = std::max(widths[column], row[column].size() + 2);
  }
  // setw applies to the next item only, so the width is set again for every cell.
  auto print = [&](const Row& row) {
    for (std::size_t column = 0; column < row.size(); ++column)
      out << std::left << std::setw(static_cast<int>(widths[column])) << row[column];
  };
  print(heading);
  // The value strings form a seventh column outside the Row type. It comes last and has no fixed
  // width, so it needs no padding.
  out << "values\n";
  for (std::size_t p = 0; p < parameters.size(); ++p) {
    print(rows[p]);
    const auto& strings = parameters[p].value_strings;
    // Strings are numbered upwards from the parameter's minimum in steps of 1: with a minimum of
    // 1, three strings are labelled 1, 2 and 3.
    for (std::size_t i = 0; i < strings.size(); ++i)
      out << (i ? ", " : "") << number_text(parameters[p].min + static_cast<float>(i)) << " \"" << strings[i] << "\"";
    out << "\n";
  }
}

// A file cut short renders the frames it holds, and the user is told how many those are.
void warn_if_cut_short(const WavReader& input, std::size_t frames_read) {
  // Without a promised count there is nothing to compare, and no warning is given. The message
  // goes to stderr, which keeps it out of audio written to standard output.
  const auto promised = input.promised_frames();
  if (promised && *promised > frames_read)
    std::fprintf(stderr, "kvhost: %s is cut short: read %zu of the %llu frames its header promises\n",
                 input.path().c_str(), frames_read, static_cast<unsigned long long>(*promised));
}

// Renders the input through the configured, initialized effect into a new output file, which
// appears once the whole render is written.
void render_file(HostedEffect& effect, WavReader& input, const std::string& output_path, UInt32 block) {
  // The output takes its sample rate and channel count from the input, so the effect must already
  // be configured to match them, as the callers do.
  WavWriter output(output_path, input.sample_rate(), input.channel_count());
  // The number of frames read is known only once the render has ended. A short input therefore
  // leads to a warning, and the output is still committed.
  const std::size_t read = render_offline(effect, input, output, block, ProgressBar::wanted_for(stderr));
  warn_if_cut_short(input, read);
  output.commit();
}

// Applies --preset and then every --set, in order, to an initialized effect.
void apply_state_options(HostedEffect& effect, const CommandLine& line) {
  // Every --set text is resolved before the effect is changed, so an exception from resolving one
  // leaves the effect as it was.
  const auto parameters = effect.parameters();
  std::vector<ParameterAssignment> assignments;
  for (const auto& text : line.values("--set")) assignments.push_back(resolve_assignment(text, parameters));
  if (auto preset = line.value("--preset")) {
    auto state = read_preset(*preset);
    effect.restore_state(state.get(), *preset);
  }
  // These come after the preset so that a --set overrides the preset's value. If a parameter is
  // named twice, the later assignment is applied last.
  for (const auto& assignment : assignments) effect.set_parameter(assignment.id, assignment.value);
}

// Stops the application when the editor's window closes.
class CloseWatcher : public NSObject, public NSWindowDelegate {
 public:
  // Stopping the application is what lets run() return in show_until_closed, and with it the rest
  // of the edit command.
  void windowWillClose(NSNotification*) override { NSApplication::sharedApplication()->stop(this); }
};

// A titled, closable window of the editor's size that holds the editor's view.
std::shared_ptr<NSWindow> make_editor_window(const std::shared_ptr<NSView>& view) {
  // Both the PNG and the live window are built here, so they have the same size and style. The
  // view's frame gives the size of the content, without the title bar.
  auto window = std::make_shared<NSWindow>(view->frame(), NSTitledWindowMask | NSClosableWindowMask,
                                           NSBackingStoreBuffered, false);
  window->setContentView(view);
  return window;
}

// The editor as its window shows it: drawn in a window of its size (no display needed), opaque.
void write_png(const std::shared_ptr<NSView>& view, const std::string& path) {
  auto window = make_editor_window(view);
  // The window has to draw itself before its backing image is read.
  window->display();
  auto pixels = window->backingImage();
  // The image goes to the temporary path first. If writing it fails, the exception leaves before
  // commit() is reached.
  OutputFile output(path);
  if (!pixels->writePNGToFile(output.temporary_path().string())) throw HostError("cannot write " + path);
  output.commit();
}

// Shows the effect's editor in a window on the display and runs the application until the
// window is closed.
void show_until_closed(HostedEffect& effect) {
  // Locals are destroyed in reverse order, so the window goes before the editor whose view it
  // holds.
  EffectEditor editor(effect);
  auto window = make_editor_window(editor.view());
  auto watcher = std::make_shared<CloseWatcher>();
  window->setTitle(effect.name());
  // The window is given a plain pointer, while the watcher is owned by the local variable above,
  // which must therefore stay alive for as long as the application runs.
  window->setDelegate(watcher.get());
  window->makeKeyAndOrderFront(nullptr);
  NSApplication::sharedApplication()->run();
  // The watcher was declared after the window and is destroyed before it, so the window must let
  // go of the pointer first.
  window->setDelegate(nullptr);
}

int list_command(const CommandLine&, const ComponentLocator& locator, std::ostream& out) {
  const auto bundles = locator.installed();
  // A first pass finds the longest name, so that the column after it lines up for all bundles.
  std::size_t width = 0;
  for (const auto& bundle : bundles) width = std::max(width, bundle.stem().string().size());
  for (const auto& bundle : bundles) {
    out << std::left << std::setw(static_cast<int>(width + 2)) << bundle.stem().string();
    // A component that cannot be loaded does not end the listing: its HostError text is printed in
    // place of the codes and version, and the path follows either way.
    try {
      const auto loaded = load_component(bundle);
      out << four_char_code(loaded.description.componentType) << " "
          << four_char_code(loaded.description.componentSubType) << " "
          << four_char_code(loaded.description.componentManufacturer) << "  " << std::setw(8)
          << version_text(loaded.version);
    } catch (const HostError& error) {
      out << "(" << error.what() << ")  ";
    }
    out << "  " << bundle.string() << "\n";
  }
  return 0;
}

int info_command(const CommandLine& line, const ComponentLocator& locator, std::ostream& out) {
  // The effect is queried as constructed; this command neither configures nor initializes it.
  HostedEffect effect(locator.find(line.positional(0)));
  const auto parameters = effect.parameters();
  if (line.has("--json"))
    out << info_json(effect, parameters).dump(2) << "\n";
  else
    print_info_table(effect, parameters, out);
  return 0;
}

int render_command(const CommandLine& line, const ComponentLocator& locator, std::ostream&) {
  // The options are read and checked before the effect is loaded, so a missing path or a bad
  // number is reported without loading anything.
  const std::string input_path = line.required("-i", "IN.wav");
  const std::string output_path = line.required("-o", "OUT.wav");
  const UInt32 block =
      line.has("--block") ? parse_count(*line.value("--block"), "--block", 1, kMaxBlock) : kDefaultBlock;
  const auto tempo = line.value("--host-tempo");
  // The 0.0 only fills the variable when no tempo was given; set_host_tempo is then not called.
  const double host_tempo = tempo ? parse_positive(*tempo, "--host-tempo") : 0.0;

  HostedEffect effect(locator.find(line.positional(0)));
  WavReader input(input_path);
  // The effect runs at the file's own sample rate and channel count; nothing is resampled or
  // remixed here.
  effect.configure(input.sample_rate(), static_cast<UInt32>(input.channel_count()), block);
  if (tempo) effect.set_host_tempo(host_tempo);
  // The state goes in after Initialize, which sets up the effect's defaults and would
  // overwrite parts of a state restored earlier.
  effect.initialize();
  apply_state_options(effect, line);

  render_file(effect, input, output_path, block);
  return 0;
}

int preset_command(const CommandLine& line, const ComponentLocator& locator, std::ostream&) {
  const std::string output_path = line.required("-o", "OUT.aupreset");
  HostedEffect effect(locator.find(line.positional(0)));
  // Two channels are used if the effect supports them, otherwise one. No audio is rendered by this
  // command.
  effect.configure(kPresetSampleRate, effect.supports_channels(2) ? 2 : 1, kDefaultBlock);
  effect.initialize();
  apply_state_options(effect, line);
  // The temporary returned by save_state lives until the end of this statement, so the pointer
  // taken from it lasts through the write.
  write_preset(output_path, effect.save_state().get());
  return 0;
}

int validate_command(const CommandLine& line, const ComponentLocator& locator, std::ostream& out) {
  const auto bundle = locator.find(line.positional(0));
  Validator validator(bundle, out);
  const auto failures = validator.run();
  if (failures.empty()) return 0;
  // The names are joined with commas, so failures "a" and "b" give "2 check(s) failed: a, b". The
  // failed run is reported by throwing, not by a return value.
  std::string list;
  for (const auto& failure : failures) list += (list.empty() ? "" : ", ") + failure;
  throw HostError(std::to_string(failures.size()) + " check(s) failed: " + list);
}

int snapshot_command(const CommandLine& line, const ComponentLocator& locator, std::ostream&) {
  const std::string output_path = line.required("-o", "VIEW.png");
  HostedEffect effect(locator.find(line.positional(0)));
  effect.configure(kPresetSampleRate, effect.supports_channels(2) ? 2 : 1, kDefaultBlock);
  effect.initialize();
  apply_state_options(effect, line);

  // The editor is built after the preset and the assignments are in place, and its events are
  // delivered before the view is drawn.
  EffectEditor editor(effect);
  deliver_editor_events();
  write_png(editor.view(), output_path);
  return 0;
}

int edit_command(const CommandLine& line, const ComponentLocator& locator, std::ostream&) {
  // Both options or neither: the render at the end reads -o without checking for it, on the
  // strength of this test.
  if (line.has("-i") != line.has("-o")) throw HostError("edit: -i and -o go together");
  NSApplication* application = NSApplication::sharedApplication();
  // The display is opened before the effect is loaded, so that a missing display ends the command
  // at once.
  if (!application->openDisplay()) throw HostError("edit needs an X display, and none could be opened (DISPLAY)");

  HostedEffect effect(locator.find(line.positional(0)));
  // The input is opened before the editing starts because its rate and channel count configure the
  // effect. The same effect instance later renders it, with the state left by the editor.
  std::optional<WavReader> input;
  if (auto path = line.value("-i")) input.emplace(*path);
  if (input)
    effect.configure(input->sample_rate(), static_cast<UInt32>(input->channel_count()), kDefaultBlock);
  else
    effect.configure(kPresetSampleRate, effect.supports_channels(2) ? 2 : 1, kDefaultBlock);
  effect.initialize();
  apply_state_options(effect, line);

  // Blocks until the window is closed. The editor and its window are local to that function, so
  // they are gone before the display is closed.
  show_until_closed(effect);
  application->closeDisplay();

  // The state is saved before the render, so the preset holds what the editor left, and it is
  // already written if the render then throws.
  if (auto path = line.value("--save")) write_preset(*path, effect.save_state().get());
  if (input) render_file(effect, *input, *line.value("-o"), kDefaultBlock);
  return 0;
}

// What each command takes after its name (its options and its positionals) and what runs it.
struct Command {
  std::vector<OptionSpec> options;
  std::vector<std::string> positionals;
  // The result becomes the return value of run_kvhost. The stream receives the command's text
  // output; commands that only write files ignore it.
  int (*run)(const CommandLine& line, const ComponentLocator& locator, std::ostream& out);
};

const std::map<std::string, Command>& commands() {
  // Built on the first call and kept for the rest of the program, which is why find_command can
  // hand out references into it.
  static const std::map<std::string, Command> commands = {
      {"list", {{}, {}, list_command}},
      {"info", {{{"--json", Kind::Flag}}, {"EFFECT"}, info_command}},
      {"render",
       {{{"-i", Kind::Value},
         {"-o", Kind::Value},
         {"--preset", Kind::Value},
         {"--set", Kind::Repeated},
         {"--host-tempo", Kind::Value},
         {"--block", Kind::Value}},
        {"EFFECT"},
        render_command}},
      {"preset",
       {{{"-o", Kind::Value}, {"--preset", Kind::Value}, {"--set", Kind::Repeated}}, {"EFFECT"}, preset_command}},
      {"validate", {{}, {"EFFECT"}, validate_command}},
      {"snapshot",
       {{{"-o", Kind::Value}, {"--preset", Kind::Value}, {"--set", Kind::Repeated}}, {"EFFECT"}, snapshot_command}},
      {"edit",
       {{{"--preset", Kind::Value},
         {"--set", Kind::Repeated},
         {"--save", Kind::Value},
         {"-i", Kind::Value},
         {"-o", Kind::Value}},
        {"EFFECT"},
        edit_command}},
  };
  return commands;
}

const Command& find_command(const std::string& name) {
  const auto found = commands().find(name);
  if (found == commands().end()) throw HostError("unknown command '" + name + "' (see 'kvhost help')");
  return found->second;
}

}  // namespace

// The names come in the map's alphabetical order, from "edit" to "validate". "help" is not among
// them, because run_kvhost handles it outside the table.
std::vector<std::string> command_names() {
  std::vector<std::string> names;
  for (const auto& [name, command] : commands()) names.push_back(name);
  return names;
}

// Parses and checks the words as run_kvhost would, but runs nothing. The words must not include
// the command name.
CommandLine parse_command(const std::string& name, const std::vector<std::string>& words) {
  const Command& command = find_command(name);
  return CommandLine(name, words, command.options, command.positionals);
}

int run_kvhost(const std::vector<std::string>& words, const ComponentLocator& locator, std::ostream& out) {
  // This check must come first, since the lines below read words[0].
  if (words.empty()) throw HostError("no command given (see 'kvhost help')");
  if (words[0] == "help" || words[0] == "--help" || words[0] == "-h") {
    out << kUsage;
    return 0;
  }
  const std::vector<std::string> rest(words.begin() + 1, words.end());
  // The command is looked up before its words are parsed, so an unknown command is reported ahead
  // of any error in its options.
  const Command& command = find_command(words[0]);
  return command.run(CommandLine(words[0], rest, command.options, command.positionals), locator, out);
}

}  // namespace kvhost

/*
 * Runs copies of one LV2 plug-in over a clip, calling lilv directly. The constructor finds the
 * plug-in, sorts its ports into kinds, prepares the host features and then creates the instances,
 * in that order, because each stage uses what the earlier ones stored. Process points the audio
 * inputs into the clip and runs the instances one after another, and last_output_rms reads the
 * buffers they leave behind. The clip is held by reference and must outlive the host.
 */
#include "lv2_slice_host.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>

#include <cmath>
#include <memory>

#include "DenormalGuard.h"
#include "host_error.h"

namespace kvpeers {
namespace {

constexpr std::size_t kAtomCapacity = 8192;  // bytes of an atom output port's buffer

// A node the world owns no reference to, freed at the end of the scope.
using Node = std::unique_ptr<LilvNode, decltype(&lilv_node_free)>;

// The caller owns the new node, and the deleter frees it, so the world must still exist when the
// Node goes out of scope.
Node uri_node(LilvWorld* world, const char* uri) { return Node(lilv_new_uri(world, uri), &lilv_node_free); }

}  // namespace

Lv2SliceHost::Lv2SliceHost(const std::string& uri, const kvhost::AudioClip& signal, unsigned slice,
                           const std::map<std::string, float>& values, unsigned copies)
    : world_(lilv_world_new()), signal_(signal) {
  lilv_world_load_all(world_);
  plugin_ = find_plugin(uri);
  plan_ports(values);
  if (audio_inputs_.empty() || audio_inputs_.size() > signal.channel_count())
    throw kvhost::HostError(uri + " has " + std::to_string(audio_inputs_.size()) + " audio inputs");
  set_up_features(slice);
  // A plug-in with fewer inputs than the clip has channels is instantiated several times per copy.
  // For a stereo clip, one input gives 2 instances starting at channels 0 and 1, and two inputs
  // give 1 instance starting at channel 0.
  const auto per_copy = static_cast<unsigned>(signal.channel_count() / audio_inputs_.size());
  instances_.reserve(copies * per_copy);
  for (unsigned copy = 0; copy < copies; ++copy)
    for (unsigned i = 0; i < per_copy; ++i) add_instance(i * static_cast<unsigned>(audio_inputs_.size()), slice);
}

// The instances go first, each deactivated before it is freed, because the plug-in they came from
// belongs to the world.
Lv2SliceHost::~Lv2SliceHost() {
  for (auto& instance : instances_) {
    lilv_instance_deactivate(instance.lilv);
    lilv_instance_free(instance.lilv);
  }
  lilv_world_free(world_);
}

const LilvPlugin* Lv2SliceHost::find_plugin(const std::string& uri) {
  const Node node = uri_node(world_, uri.c_str());
  const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node.get());
  if (!plugin) throw kvhost::HostError(uri + " is not installed");
  return plugin;
}

// Fills kinds_ and port_values_ with one entry per port, indexed by port number, and lists the
// audio ports separately. Add_instance and process rely on that indexing.
void Lv2SliceHost::plan_ports(const std::map<std::string, float>& values) {
  const uint32_t count = lilv_plugin_get_num_ports(plugin_);
  std::vector<float> minimum(count), maximum(count), fallback(count);
  lilv_plugin_get_port_ranges_float(plugin_, minimum.data(), maximum.data(), fallback.data());
  const Node input = uri_node(world_, LV2_CORE__InputPort), audio = uri_node(world_, LV2_CORE__AudioPort),
             control = uri_node(world_, LV2_CORE__ControlPort), cv = uri_node(world_, LV2_CORE__CVPort),
             atom = uri_node(world_, LV2_ATOM__AtomPort);
  // Counts the values that found a port. Symbols are unique within a plug-in, so a total below
  // values.size() means that some name is unknown or belongs to a port that cannot be set: two
  // values with one misspelt give 1 against 2.
  std::size_t matched = 0;
  for (uint32_t p = 0; p < count; ++p) {
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, p);
    const bool is_input = lilv_port_is_a(plugin_, port, input.get());
    PortKind kind = PortKind::other;
    if (lilv_port_is_a(plugin_, port, audio.get())) kind = is_input ? PortKind::audio_in : PortKind::audio_out;
    if (lilv_port_is_a(plugin_, port, control.get())) kind = PortKind::control;
    if (lilv_port_is_a(plugin_, port, cv.get())) kind = PortKind::cv;
    if (lilv_port_is_a(plugin_, port, atom.get())) kind = is_input ? PortKind::atom_in : PortKind::atom_out;
    if (kind == PortKind::audio_in) audio_inputs_.push_back(p);
    if (kind == PortKind::audio_out) audio_outputs_.push_back(p);
    // Without a default a port starts at its minimum, without either at 0.
    float value = std::isnan(fallback[p]) ? (std::isnan(minimum[p]) ? 0.0f : minimum[p]) : fallback[p];
    const auto given = values.find(lilv_node_as_string(lilv_port_get_symbol(plugin_, port)));
    if (given != values.end() && is_input && (kind == PortKind::control || kind == PortKind::cv)) {
      value = given->second;
      ++matched;
    }
    kinds_.push_back(kind);
    port_values_.push_back(value);
  }
  if (matched != values.size()) throw kvhost::HostError("a --set names no control or CV input of the plug-in");
}

void Lv2SliceHost::set_up_features(unsigned slice) {
  max_block_ = static_cast<std::int32_t>(slice);
  sample_rate_ = static_cast<float>(signal_.sample_rate);
  chunk_ = urids_.map(LV2_ATOM__Chunk);
  const LV2_URID int_type = urids_.map(LV2_ATOM__Int);
  // An option stores only the address of its value. The values are therefore members, which stay
  // in place while the instances may read them.
  auto option = [&](const char* key, std::uint32_t size, LV2_URID type, const void* value) {
    options_.push_back({LV2_OPTIONS_INSTANCE, 0, urids_.map(key), size, type, value});
  };
  option(LV2_BUF_SIZE__minBlockLength, sizeof min_block_, int_type, &min_block_);
  option(LV2_BUF_SIZE__maxBlockLength, sizeof max_block_, int_type, &max_block_);
  option(LV2_BUF_SIZE__nominalBlockLength, sizeof max_block_, int_type, &max_block_);
  option(LV2_PARAMETERS__sampleRate, sizeof sample_rate_, urids_.map(LV2_ATOM__Float), &sample_rate_);
  // The zeroed entry ends the option list. It must be added before options_.data() is taken below,
  // because a growing vector can move its elements.
  options_.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
  options_feature_ = {LV2_OPTIONS__options, options_.data()};
  bounded_block_feature_ = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
  // The features are passed as an array of pointers that ends at the null entry.
  features_ = {urids_.map_feature(), urids_.unmap_feature(), &options_feature_, &bounded_block_feature_, nullptr};
}

// Creates one instance with its own port storage, connects the ports whose buffers stay fixed, and
// activates it. The audio inputs are left for process to connect before it runs the instance.
void Lv2SliceHost::add_instance(unsigned first_channel, unsigned slice) {
  Instance instance;
  instance.first_channel = first_channel;
  instance.lilv = lilv_plugin_instantiate(plugin_, signal_.sample_rate, features_.data());
  if (!instance.lilv) throw kvhost::HostError("the plug-in could not be instantiated");
  const auto count = kinds_.size();
  instance.controls = port_values_;
  instance.buffers.resize(count);
  instance.atoms.resize(count);
  const LV2_URID sequence = urids_.map(LV2_ATOM__Sequence);
  for (uint32_t p = 0; p < count; ++p) {
    void* data = nullptr;
    switch (kinds_[p]) {
      case PortKind::audio_in:
        break;  // connected to the signal slice by slice
      case PortKind::audio_out:
      case PortKind::cv:
        // Outputs start silent, while a CV port holds its one value across the whole slice. These
        // buffers limit later process calls to at most slice frames.
        instance.buffers[p].assign(slice, kinds_[p] == PortKind::cv ? port_values_[p] : 0.0f);
        data = instance.buffers[p].data();
        break;
      case PortKind::atom_in:
      case PortKind::atom_out: {
        // Storage in 64-bit units gives the atom its 8-byte alignment; 8192 bytes make 1024
        // elements.
        instance.atoms[p].assign(kAtomCapacity / sizeof(std::uint64_t), 0);
        auto* atom = reinterpret_cast<LV2_Atom_Sequence*>(instance.atoms[p].data());
        const bool input = kinds_[p] == PortKind::atom_in;
        atom->atom.type = input ? sequence : chunk_;
        // An input is a sequence with a body header and no events. An output announces the room
        // behind its 8-byte atom header, 8192 - 8 = 8184 bytes.
        atom->atom.size = input ? sizeof(LV2_Atom_Sequence_Body) : kAtomCapacity - sizeof(LV2_Atom);
        data = atom;
        break;
      }
      case PortKind::control:
      case PortKind::other:
        data = &instance.controls[p];
        break;
    }
    // Data is still null only for audio inputs.
    if (data) lilv_instance_connect_port(instance.lilv, p, data);
  }
  lilv_instance_activate(instance.lilv);
  // The ports already point into the instance's buffers. Moving a vector hands over its storage
  // without relocating the elements, so those addresses stay valid, whereas a copy would leave the
  // ports on the old buffers.
  instances_.push_back(std::move(instance));
}

void Lv2SliceHost::process(std::size_t offset, unsigned frames) {
  // Hosts run their process threads with denormals flushed, as our SDK does around each render.
  DenormalGuard flush_denormals;
  for (auto& instance : instances_) {
    unsigned channel = instance.first_channel;
    // Consecutive inputs take consecutive channels from first_channel on. The cast is needed
    // because connect_port takes a non-const pointer even for data the plug-in should only read.
    for (uint32_t p : audio_inputs_)
      lilv_instance_connect_port(instance.lilv, p, const_cast<float*>(signal_.channels[channel++].data() + offset));
    for (uint32_t p = 0; p < kinds_.size(); ++p)
      if (kinds_[p] == PortKind::atom_out) {
        // An output sequence is handed over empty with the whole capacity free.
        auto* atom = reinterpret_cast<LV2_Atom*>(instance.atoms[p].data());
        // The plug-in replaces this header with that of the sequence it writes, so the capacity
        // has to be restored before each run.
        atom->type = chunk_;
        atom->size = kAtomCapacity - sizeof(LV2_Atom);
      }
    lilv_instance_run(instance.lilv, frames);
  }
  last_frames_ = frames;
}

double Lv2SliceHost::last_output_rms() const {
  double sum = 0.0;
  std::size_t samples = 0;
  for (const auto& instance : instances_)
    for (uint32_t p : audio_outputs_) {
      for (unsigned i = 0; i < last_frames_; ++i) sum += double(instance.buffers[p][i]) * instance.buffers[p][i];
      samples += last_frames_;
    }
  // The mean runs over the audio outputs of all instances, so further copies with equal output do
  // not change the level. With no slice processed or no audio output there are no samples, and the
  // result is 0.
  return samples == 0 ? 0.0 : std::sqrt(sum / double(samples));
}

}  // namespace kvpeers

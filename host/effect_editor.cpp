/*
 * Opens an effect's Cocoa editor outside a full application and takes it down again. The
 * constructor goes from the effect's property to a bundle, from the bundle to an entry function,
 * from that to a factory and from the factory to the view; each step needs the one before it, and
 * a failing step throws. Teardown runs the other way, with the bundle going last because the code
 * of the view and factory lives in it.
 */
#include "effect_editor.h"

#include "host_error.h"

#include <AudioUnit/AudioUnitProperties.h>
#include <Foundation/NSAutoreleasePool.h>

#include <climits>

namespace kvhost {
namespace {

using EditorEntry = bool (*)(const char* class_name, std::shared_ptr<AUCocoaUIBase>* factory);

// Twice the editors' listener interval.
constexpr CFTimeInterval kEventDelivery = 0.1;

// Used for error messages only, so a URL that has no file path simply gives an empty string.
std::string path_of(CFURLRef url) {
  UInt8 path[PATH_MAX];
  if (!CFURLGetFileSystemRepresentation(url, true, path, sizeof path)) return {};
  return reinterpret_cast<const char*>(path);
}

}  // namespace

EffectEditor::EffectEditor(HostedEffect& effect) {
  AudioUnitCocoaViewInfo info{};
  UInt32 size = sizeof info;
  OSStatus status =
      AudioUnitGetProperty(effect.unit(), kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &info, &size);
  if (status != noErr) throw HostError(effect.name() + " has no editor (" + status_text(status) + ")");
  // Both references are wrapped before anything is checked, so that the throw below does not leak
  // them.
  CFRef<CFURLRef> location(info.mCocoaAUViewBundleLocation);
  CFRef<CFStringRef> factory_class(info.mCocoaAUViewClass[0]);
  // The structure has room for one class name, so any other size means the effect did not name
  // exactly one.
  if (size != sizeof info || !location || !factory_class)
    throw HostError(effect.name() + " gave no editor bundle and factory class");
  const std::string class_name = to_std_string(factory_class.get());
  const std::string bundle_path = path_of(location.get());

  bundle_ = CFRef<CFBundleRef>(CFBundleCreate(nullptr, location.get()));
  if (!bundle_ || !CFBundleLoadExecutable(bundle_.get()))
    throw HostError("cannot load the editor bundle " + bundle_path);
  const std::string entry_name = class_name + "Entry";
  CFRef<CFStringRef> entry_string(CFStringCreateWithCString(nullptr, entry_name.c_str(), kCFStringEncodingUTF8));
  // The cast is unchecked: the function exported by the bundle must have the EditorEntry
  // signature. A class "FooView" is looked up as "FooViewEntry".
  auto entry = reinterpret_cast<EditorEntry>(CFBundleGetFunctionPointerForName(bundle_.get(), entry_string.get()));
  if (!entry || !entry(class_name.c_str(), &factory_))
    throw HostError("the editor bundle " + bundle_path + " has no view factory " + class_name);
  NSAutoreleasePool pool;
  view_ = factory_->uiViewForAudioUnit(effect.unit(), NSMakeSize(0, 0));
  if (!view_) throw HostError(class_name + " made no editor view for " + effect.name());
}

EffectEditor::~EffectEditor() { close(); }

void EffectEditor::close() {
  // Declared first and so destroyed last: objects autoreleased while the view and factory go are
  // released before close() returns. A second call, such as the destructor's after an explicit
  // close(), finds both pointers empty and does nothing more.
  NSAutoreleasePool pool;
  view_.reset();
  factory_.reset();
}

// Passing false keeps the loop running after the first handled source, so several waiting events
// can be delivered in one call.
void deliver_editor_events() { CFRunLoopRunInMode(kCFRunLoopDefaultMode, kEventDelivery, false); }

}  // namespace kvhost

// The Audio Unit API: types, constants, components and the host calls.
#pragma once

#include <AudioUnit/CoreAudioTypes.h>
#include <AudioUnit/AudioComponent.h>
#include <AudioUnit/AUComponent.h>
#include <AudioUnit/AudioUnitProperties.h>
#include <AudioUnit/KVAudioComponent.h>

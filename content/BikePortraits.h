// The garage's bike portraits: a side view of each bike of the showroom, drawn from its
// class (the start of its picture name), its engine size (the number in the name) and its
// cylinders, in a paint of its own.
#pragma once

#include <string_view>

#include "platform/render/PictureLibrary.h"

namespace motovia {

// The picture names of the garage's bikes, bike 1 first.
inline constexpr const char* kBikePortraitNames[] = {
    "street250",   "naked600",       "trail660",  "street110", "scooter150", "cruiser883",
    "trail300",    "street160",      "trail1200", "naked1000", "street125",  "sport400",
    "naked1250",   "naked600b",      "trail800",  "sport1000", "trail160",   "retro1000",
    "trail1250",   "supersport1000", "street150", "sport1100", "naked300",   "street300",
    "cruiser2500", "sport600"};

// How many cylinders the portrait of that name shows (0 for a name that is no bike's).
int PortraitCylinders(std::string_view image);

Picture BikePortrait(std::string_view image);

void RegisterBikePortraits();

}  // namespace motovia

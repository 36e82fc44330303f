// Number helpers that everything showing or stepping a number uses.
#pragma once

#include <string>

namespace motovia {

// The nearest whole number to a 32-bit float, halves going to the even neighbour
// (0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -2.5 -> -2). Values beyond the int range saturate.
int RoundToEven(float value);

// The shortest decimal text that reads back as the same 32-bit float, with no
// decimals for whole values ("30", "12.5", "0.1", "187.4").
std::string FloatToText(float value);

// One step of the critically damped spring towards target, as the game's camera and
// steering expect: velocity is carried by the caller between steps.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);

}  // namespace motovia

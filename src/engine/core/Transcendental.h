// The game's own sine, cosine, arc tangent and friends. The C libraries of
// the desktop and the browser each round these their own way, so a round fed
// through them would drift apart between the two builds. These are built from
// IEEE additions, multiplications, divisions and square roots alone (worked
// in double, rounded once to float), which give the same bits everywhere.
// Results are correctly rounded but in rare cases one unit in the last place
// off; huge arguments to Sin, Cos and Tan are reduced exactly.
#pragma once

namespace engine {

float Sin(float x);
float Cos(float x);
float Tan(float x);
float Asin(float x);
float Atan2(float y, float x);
float Exp(float x);
float Exp2(float x);
float Log2(float x);
// base to a whole power by squaring.
double PowInt(double base, int n);

}  // namespace engine

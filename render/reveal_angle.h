// Direction of a pixel around the centre and its curve parameter, shared by
// both renderers in the precision of their constants.
#pragma once

#include "render/number_format.h"

// Quarter turn and half turn as each renderer holds them: the single values
// of 1.570795 and 3.14159 on the SSE path, their doubles on the FPU path.
struct AngleConstants {
    double quarterTurn;
    double halfTurn;
};
constexpr AngleConstants kSingleAngleConstants{double(1.570795f), double(3.14159f)};
constexpr AngleConstants kDoubleAngleConstants{1.570795, 3.14159};

// The angle of (x, y) from -pi to pi; on the vertical axis a fixed quarter
// turn, so that the centre column gets t = 0.25, 0.5 or 0.75 exactly.
inline double RevealAngle(double x, double y, const AngleConstants& constants) {
    if (x == 0.0) {
        if (y == 0.0) return 0.0;
        return y > 0.0 ? constants.quarterTurn : -constants.quarterTurn;
    }
    return RoundedAtan2(y, x);
}

// Maps the angle onto the curves' parameter: -pi to 0, 0 to 0.5, pi to 1.
inline double CurveParameter(double angle, const AngleConstants& constants) {
    return ((angle + constants.halfTurn) / constants.halfTurn) / 2.0;
}

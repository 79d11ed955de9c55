#pragma once
// Whole wheel notches out of wheel rotation. High-resolution wheels and
// touchpads send parts of a notch; the parts add up across events.

namespace qnd {

class WheelNotches {
public:
    // Adds an event's rotation (angleDelta().y()) and returns the whole
    // notches it completes: positive away from the user, negative towards.
    int Add(int angleDelta)
    {
        remainder_ += angleDelta;
        const int notches = remainder_ / kNotch; // toward zero
        remainder_ -= notches * kNotch;
        return notches;
    }

private:
    static constexpr int kNotch = 120; // rotation of one notch
    int remainder_ = 0;
};

} // namespace qnd

// The recorder's clock arithmetic.
#include "record/timing.h"

#include <cmath>
#include <cstdio>

#include "platform/clock.h"
#include "platform/shared/number.h"

namespace {
using Wide = ClockWide;

// Parses a non-negative decimal ("60", "59.94", "60.", ".5") into a fraction;
// false for anything else. At most 9 decimals and 9 whole digits, so nothing
// overflows.
bool ParseDecimal(const std::string &text, uint64_t *num, uint64_t *den)
{
    std::string_view all = text;
    size_t point = all.find('.');
    std::string_view whole = all.substr(0, point);
    std::string_view decimals = point == std::string_view::npos ? std::string_view() : all.substr(point + 1);
    // Either side of the point may be empty, but not both: "60." and ".5" pass, "." and "" do not.
    if (whole.size() > 9 || decimals.size() > 9 || whole.size() + decimals.size() == 0) return false;
    uint64_t w = 0, f = 0;
    if (!whole.empty() && !ParseWholeNumber(whole, 0, 999999999, &w)) return false;
    if (!decimals.empty() && !ParseWholeNumber(decimals, 0, 999999999, &f)) return false;
    // The scale counts digits, not the value, so leading zeros keep their place: "59.94" gives
    // 5994/100 and "0.05" gives 5/100.
    uint64_t d = 1;
    for (size_t i = 0; i < decimals.size(); ++i) d *= 10;
    *num = w * d + f;
    *den = d;
    return true;
}
}  // namespace

bool IsNativeFrameRate(const FrameRate &rate)
{
    // Cross-multiplied, so an unreduced spelling such as 50350000/718400 matches too, with no
    // division to round.
    return static_cast<Wide>(rate.num) * nativeFrameRate.den == static_cast<Wide>(nativeFrameRate.num) * rate.den;
}

bool ParseFrameRate(const std::string &text, FrameRate *rate, std::string *error)
{
    uint64_t num = 0, den = 1;
    size_t slash = text.find('/');
    bool ok;
    if (slash == std::string::npos) {
        ok = ParseDecimal(text, &num, &den);
    } else {
        uint64_t n1 = 0, d1 = 0, n2 = 0, d2 = 0;
        // A denominator of 1 means no digits followed a point, so "30000.0/1001" is refused. The
        // bottom must not be 0, as it becomes a divisor.
        ok = ParseDecimal(text.substr(0, slash), &n1, &d1) && ParseDecimal(text.substr(slash + 1), &n2, &d2) &&
             d1 == 1 && d2 == 1 && n2 != 0;
        num = n1;
        den = n2;
    }
    if (!ok) {
        *error = "\"" + text + "\" is not a frame rate; give a number such as 60 or 29.97, or a fraction such as 30000/1001";
        return false;
    }
    if (num == 0) {
        *error = "the frame rate must be above 0";
        return false;
    }
    double value = static_cast<double>(num) / static_cast<double>(den);
    // This comes before the upper limit because 70.087 lies slightly above the exact rate and
    // would otherwise be refused. The double only makes the choice; the rate stored stays a
    // whole-number fraction.
    if (std::fabs(value - retraceHz) < 0.001) {
        *rate = nativeFrameRate;
        return true;
    }
    if (value > retraceHz) {
        char text2[160];
        std::snprintf(text2, sizeof text2,
                      "%s frames a second is above the VGA's 70.086; a faster video could only repeat frames",
                      text.c_str());
        *error = text2;
        return false;
    }
    *rate = {num, den};
    return true;
}

uint64_t RetraceOfVideoFrame(const FrameRate &rate, uint64_t frame)
{
    if (IsNativeFrameRate(rate)) return frame;
    // frame / rate seconds, in retraces: frame x den x 25,175,000 / (num x 359,200).
    Wide top = static_cast<Wide>(frame) * rate.den * vgaPixelClockHz;
    Wide bottom = static_cast<Wide>(rate.num) * vgaClocksPerRetrace;
    // Division rounds down to the retrace already on screen: at 60 a second, frame 1 falls at
    // 1.168 retraces and shows retrace 1, and frame 60 at 70.086 shows retrace 70.
    return static_cast<uint64_t>(top / bottom);
}

uint64_t VideoFramesOfRetraces(const FrameRate &rate, uint64_t retraces)
{
    if (retraces == 0) return 0;
    if (IsNativeFrameRate(rate)) return retraces;
    // Frames j with j / rate < retraces / native: j < retraces x 359,200 x num / (den x 25,175,000).
    Wide top = static_cast<Wide>(retraces) * vgaClocksPerRetrace * rate.num;
    Wide bottom = static_cast<Wide>(rate.den) * vgaPixelClockHz;
    // Rounds up, since frame 0 counts and a frame exactly at the end does not: 70 retraces at 60 a
    // second give 59.93, so 60 frames, 0 to 59.
    return static_cast<uint64_t>((top + bottom - 1) / bottom);
}

uint64_t SampleAtRetrace(uint64_t retrace, int rateHz)
{
    // Each position is worked out from retrace 0, so rounding never adds up: at 44100 Hz retraces
    // 1, 4 and 5 begin at samples 629, 2516 and 3146, steps of 629 or 630.
    Wide top = static_cast<Wide>(retrace) * vgaClocksPerRetrace * static_cast<Wide>(rateHz);
    return static_cast<uint64_t>(top / vgaPixelClockHz);
}

std::string MinutesSeconds(uint64_t seconds)
{
    char text[32];
    // Minutes run on past an hour: 3725 seconds give "62:05".
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}

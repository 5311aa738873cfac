/*
 * Turns a run of frames into flash counts. Add samples each frame on a grid and passes the
 * luminance and red values to FeedChannel, where one Tracker per sample point reports turns up or
 * down and the share of points that turned lately makes a screen transition. The means of larger
 * blocks go through Trackers of their own. Finish then counts the stored frame numbers in
 * one-second windows. Frames must be added in playing order, one Add per frame, since the frame
 * counter is the only clock.
 */
#include "FlashAnalysis.h"

#include <algorithm>
#include <cmath>

#include "shared/Photometry.h"

namespace lumo {

// Compares with the last extreme, not with the previous value. At threshold 0.1 the values 0.20,
// 0.25, 0.31 give +1 at 0.31; a further rise to 0.50 just moves the extreme, 0.42 is no reversal
// yet, and 0.39 gives -1.
int FlashAnalysis::Tracker::Feed(float v, float threshold, bool needDark) {
    auto darkEnough = [needDark](float darker) { return !needDark || darker < Photometry::DarkerBelow; };
    if (!started) {
        started = true;
        lo = hi = extreme = v;
        return 0;
    }
    // The first transition may go either way, so both the lowest and the highest value so far are
    // kept until one is far enough from v.
    if (dir == 0) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        if (v - lo >= threshold && darkEnough(lo)) {
            dir = 1;
            extreme = v;
            return 1;
        }
        if (hi - v >= threshold && darkEnough(v)) {
            dir = -1;
            extreme = v;
            return -1;
        }
        return 0;
    }
    if (dir > 0) {
        if (v > extreme) {
            extreme = v;
        } else if (extreme - v >= threshold && darkEnough(v)) {
            dir = -1;
            extreme = v;
            return -1;
        }
        return 0;
    }
    if (v < extreme) {
        extreme = v;
    } else if (v - extreme >= threshold && darkEnough(extreme)) {
        dir = 1;
        extreme = v;
        return 1;
    }
    return 0;
}

// The grid size rounds up to match the loops in Add: width 540 at step 4 gives (540 + 3) / 4 = 135
// columns, x = 0 to 536. A step below 1 would keep those loops from advancing.
FlashAnalysis::FlashAnalysis(int w, int h, int s)
    : width(w), height(h), step(std::max(1, s)), sw((w + step - 1) / step), sh((h + step - 1) / step) {
    const auto n = static_cast<size_t>(sw * sh);
    for (Channel* ch : {&general, &red}) {
        ch->points.assign(n, Tracker{});
        // Far enough before frame 0 that a point without a transition counts for neither
        // direction.
        ch->lastFrame.assign(n, -1000);
        ch->lastDir.assign(n, 0);
    }
    lum.resize(n);
    redValue.resize(n);
    scratch.resize(n);
    blocks.assign(static_cast<size_t>(BlocksX * BlocksY), Tracker{});
    blockTransitions.resize(blocks.size());
}

void FlashAnalysis::FeedChannel(Channel& ch, const std::vector<float>& values, float threshold, bool needDark) {
    const size_t n = values.size();
    int up = 0, down = 0;
    for (size_t i = 0; i < n; i++) {
        const int t = ch.points[i].Feed(values[i], threshold, needDark);
        if (t != 0) {
            ch.lastFrame[i] = frame;
            ch.lastDir[i] = static_cast<int8_t>(t);
        }
        // A turn counts for GatherFrames frames, its own included: 15 % of the points rising at
        // frame 10 and another 15 % at frame 13 make 30 % at frame 13.
        if (frame - ch.lastFrame[i] < GatherFrames) (ch.lastDir[i] > 0 ? up : down)++;
    }
    const float total = static_cast<float>(n);
    const float upShare = static_cast<float>(up) / total, downShare = static_cast<float>(down) / total;
    ch.largestArea = std::max({ch.largestArea, upShare, downShare});
    for (const int d : {1, -1}) {
        const float share = d > 0 ? upShare : downShare;
        // A repeat of the last direction adds nothing, so the list alternates and two entries make
        // one flash.
        if (share > ScreenShare && ch.screenDir != d) {
            ch.screenDir = static_cast<int8_t>(d);
            ch.screenTransitions.push_back(frame);
        }
    }
}

void FlashAnalysis::Add(const std::vector<Color32>& pixels) {
    std::vector<float> blockSum(blocks.size(), 0);
    std::vector<int> blockCount(blocks.size(), 0);
    size_t k = 0;
    for (int y = 0; y < height; y += step) {
        for (int x = 0; x < width; x += step, k++) {
            const Color c = Color::FromBytes(pixels[static_cast<size_t>(y * width + x)]);
            lum[k] = Photometry::RelativeLuminance(c);
            redValue[k] = Photometry::RedValue(c);
            // In a 540 x 1170 frame, x = 200, y = 400 falls in column 1 of row 2, block 2 * 3 + 1
            // = 7.
            const size_t b = static_cast<size_t>((y * BlocksY / height) * BlocksX + x * BlocksX / width);
            blockSum[b] += lum[k];
            blockCount[b]++;
        }
    }
    FeedChannel(general, lum, Photometry::FlashChange, true);
    FeedChannel(red, redValue, Photometry::RedChange, false);

    for (size_t b = 0; b < blocks.size(); b++) {
        // A coarse step can pass over a block; it has no mean to feed.
        if (blockCount[b] == 0) continue;
        const float mean = blockSum[b] / static_cast<float>(blockCount[b]);
        if (blocks[b].Feed(mean, Photometry::FlashChange, true) != 0) blockTransitions[b].push_back(frame);
    }

    // The change a quarter of the frame reaches between this frame and one a little earlier.
    for (const int lag : Lags) {
        // The current frame is not in the history yet, so size - lag is exactly lag frames ago.
        // Lags ascend, so the first one too long ends the loop.
        if (static_cast<int>(history.size()) < lag) break;
        const std::vector<float>& before = history[history.size() - static_cast<size_t>(lag)];
        for (size_t i = 0; i < lum.size(); i++) {
            const float darker = std::min(lum[i], before[i]);
            scratch[i] = darker < Photometry::DarkerBelow ? std::abs(lum[i] - before[i]) : 0;
        }
        // The value at three quarters of the sorted order is one that a quarter of the samples
        // reach: of 8 samples, index 6 leaves two at or above it.
        const auto quarter = scratch.begin() + static_cast<long>(static_cast<float>(scratch.size()) * (1 - ScreenShare));
        std::nth_element(scratch.begin(), quarter, scratch.end());
        largestChange = std::max(largestChange, *quarter);
    }
    history.push_back(lum);
    if (history.size() > static_cast<size_t>(Lags.back())) history.erase(history.begin());
    frame++;
}

// Expects ascending frame numbers. Frames 0 and 59 share a window, 0 and 60 do not.
int FlashAnalysis::MostInWindow(const std::vector<int>& frames) {
    int most = 0;
    size_t first = 0;
    for (size_t last = 0; last < frames.size(); last++) {
        while (frames[last] - frames[first] >= FramesPerSecond) first++;
        most = std::max(most, static_cast<int>(last - first + 1));
    }
    return most;
}

FlashAnalysis::Result FlashAnalysis::Finish() const {
    Result r;
    r.frames = frame;
    // Whole flashes: 7 transitions make 3, 8 make 4.
    r.generalPerSecond = MostInWindow(general.screenTransitions) / 2;
    r.redPerSecond = MostInWindow(red.screenTransitions) / 2;
    // Every one-second window, by its last frame.
    auto inWindow = [](const std::vector<int>& frames, int end) {
        return static_cast<int>(std::count_if(frames.begin(), frames.end(),
                                              [end](int f) { return f <= end && f > end - FramesPerSecond; }));
    };
    // The windows overlap, one ending at each frame, so a single burst can fail many of them.
    for (int end = 0; end < frame; end++) {
        if (inWindow(general.screenTransitions, end) / 2 > MaxFlashesPerSecond ||
            inWindow(red.screenTransitions, end) / 2 > MaxFlashesPerSecond)
            r.failingWindows++;
    }
    r.largestChange = largestChange;
    r.largestChangeArea = general.largestArea;
    r.largestRedArea = red.largestArea;
    int fastest = 0;
    for (const auto& t : blockTransitions) fastest = std::max(fastest, MostInWindow(t));
    // Halved as a float, so 7 transitions give 3.5 and an odd one still shows.
    r.strobeHz = static_cast<float>(fastest) / 2;
    return r;
}

}  // namespace lumo

#pragma once

#include "launcher/fade_effect.h"
#include "launcher/presentation_curve.h"
#include "paging/frame_clock.h"

#include <QObject>

#include <functional>
#include <utility>

class QWidget;

// Showing and hiding as one animated value p (0 hidden, 1 shown): where p
// stands, the animation driving it, and what runs when that animation ends.
// The animator only decides p, frame by frame; whoever paints it follows
// `progressChanged`.
class PresentationAnimator : public QObject
{
    Q_OBJECT

public:
    // Media time in seconds.
    using Clock = std::function<double()>;

    // The presentation at one moment.
    struct State
    {
        double progress = 1;
        PresentationCurve::Animation animation;
        std::function<void()> completion;
    };

    explicit PresentationAnimator(Clock now);
    ~PresentationAnimator() override;

    PresentationAnimator(const PresentationAnimator &) = delete;
    PresentationAnimator &operator=(const PresentationAnimator &) = delete;

    const State &state() const { return m_state; }
    double progress() const { return m_state.progress; }
    // Where the running (or last) animation ends.
    double target() const { return m_state.animation.to; }
    bool isRunning() const { return m_clock.isRunning(); }
    FrameClock &clock() { return m_clock; }
    // The plain colour the host paints under the view, while it knows it,
    // which the fade of whoever paints p weighs the view against.
    void setUnderlay(FadeEffect::Underlay underlay) { m_underlay = std::move(underlay); }
    const FadeEffect::Underlay &underlay() const { return m_underlay; }

    // Records p, clamped, and tells it to be shown.
    void setProgress(double progress);
    // Animates p from where it stands to `target`; an animation still running
    // ends here and its completion is dropped unrun.
    void start(double target, double duration, bool easeIn, std::function<void()> completion);
    // One frame: shows p for now, and at the end runs the completion.
    void tick();
    // Stops the animation where it is; its completion is dropped unrun.
    void cancel();

    // Gives `view` the alpha p: a top-level window's opacity, else a fade
    // effect (an opacity effect that, given the colour its host paints under
    // the view, draws the view in place instead of through a picture of it),
    // dropped while fully shown.
    static void applyAlpha(QWidget &view, double alpha, FadeEffect::Underlay underlay = {});
    // The alpha `view` currently has (1 when none).
    static double alphaOf(const QWidget &view);

signals:
    // p is to be put on screen (every frame, and every setProgress()).
    void progressChanged(double progress);

private:
    Clock m_now;
    FrameClock m_clock;
    State m_state;
    FadeEffect::Underlay m_underlay;
};

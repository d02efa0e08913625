/*
 * Tests for PagingInputRouter, which sits over a PageTurnEngine and four paging policies. They
 * cover how Qt scroll data becomes WheelPageNavigator events, when a notch steps a page and when
 * precise input drags, side buttons, pointer drags and stepping routing. The fake Host's clock
 * never runs by itself: tests set host.time and call slideTick, or use runFrames, so every slide
 * advances only when a test advances it. The fixture passes lastPrecise into the router, and the
 * tests read it back afterwards to see when the router recorded precise input.
 */
#include "paging/paging_input_router.h"

#include "policy/page_drag_progress.h"
#include "support/temp_env.h"

#include <gtest/gtest.h>

#include <QWheelEvent>

#include <algorithm>
#include <ostream>
#include <vector>

namespace {

using Phase = WheelPageNavigator::Phase;
using Event = WheelPageNavigator::Event;

// A wheel notch: not precise, with only a vertical delta and a time, and every other field left at
// Event's defaults. A dy of -1 turns to the next page; +1 turns to the previous one.
Event notchEvent(double dy, double t)
{
    Event e;
    e.deltaY = dy;
    e.timestamp = t;
    return e;
}

// Precise input. Phase::none stands for phaseless devices such as an X11 touchpad or a
// high-resolution wheel; began, changed and ended describe a phased swipe.
Event preciseEvent(double dy, double t, Phase phase = Phase::none)
{
    Event e;
    e.deltaY = dy;
    e.precise = true;
    e.phase = phase;
    e.timestamp = t;
    return e;
}

// Five pages in a view 1000 wide. startSlideClock and stopSlideClock only flip clockRunning, so
// runFrames can tell when the engine considers a slide finished. Scheduled idle checks are
// dropped, so a test that needs one calls engine.idleCheck by hand.
struct Host : PageTurnEngine::Host
{
    int current = 0;
    int count = 5;
    bool animate = false;
    double time = 0;
    bool clockRunning = false;

    int currentPage() const override { return current; }
    int pageCount() const override { return count; }
    bool pagingEnabled() const override { return animate; }
    double viewWidth() const override { return 1000; }
    double now() const override { return time; }
    bool detachCurrentTiles() override { return true; }
    // Out-of-range pages are clamped, so showPage(7) with 5 pages shows 4. std::clamp needs count
    // - 1 >= 0, so count must stay at least 1, as every test here keeps it.
    void showPage(int page) override { current = std::clamp(page, 0, count - 1); }
    void setIncomingOrigin(double) override {}
    void setOutgoingOrigin(double) override {}
    void resetHosts() override {}
    void startSlideClock() override { clockRunning = true; }
    void stopSlideClock() override { clockRunning = false; }
    void scheduleGestureIdle(int, double) override {}
};

// The view's paging fields, the engine and the router over them.
class RouterTest : public ::testing::Test
{
protected:
    // Ticks 1/60 s at a time until the engine calls stopSlideClock. If a slide never stopped the
    // clock, this loop would never end.
    void runFrames()
    {
        while (host.clockRunning) {
            host.time += 1.0 / 60;
            engine.slideTick(host.time);
        }
    }
    static Event notch(double dy, double t) { return notchEvent(dy, t); }
    static Event precise(double dy, double t, Phase phase = Phase::none) { return preciseEvent(dy, t, phase); }

    Host host;
    WheelPageNavigator wheel;
    PageDragGesture drag;
    SideButtonPagePolicy side;
    PointerPageDrag pointer;
    // -1 means no precise input has been seen yet. The PreciseAtTimeZero case shows that 0 is a
    // real time here, so only a negative value can mean none.
    double lastPrecise = -1;
    // Members are built in declaration order, so host and the policies exist before the engine and
    // router that take them. Moving these two lines above the fields would hand over unbuilt
    // objects.
    PageTurnEngine engine{host};
    // The final false turns logging off; the logging tests build a second router with true.
    PagingInputRouter router{engine, {wheel, drag, side, pointer, lastPrecise}, false};
};

// --- Qt scroll events into the policies' event

struct TranslateCase
{
    const char *name;
    // Fields in the order pixel delta, angle delta, Qt phase, inverted, time in seconds. The
    // expected Event is dx, dy, precise, inverted, phase, momentumPhase, timestamp.
    PagingInputRouter::QtScroll scroll;
    Event expected;
};

class TranslateTest : public ::testing::TestWithParam<TranslateCase>
{
};

// Built here, not from the RouterTest fixture, because this suite is parameterised directly and
// only calls translate.
TEST_P(TranslateTest, MapsDeltasPrecisionAndPhases)
{
    Host host;
    WheelPageNavigator wheel;
    PageDragGesture drag;
    SideButtonPagePolicy side;
    PointerPageDrag pointer;
    double lastPrecise = -1;
    PageTurnEngine engine(host);
    PagingInputRouter router(engine, {wheel, drag, side, pointer, lastPrecise}, false);
    EXPECT_EQ(router.translate(GetParam().scroll), GetParam().expected);
}

// 120 angle units make one notch, so -120 becomes dy -1 and 240 becomes 2. An angle that is not a
// whole notch counts as precise at 8 units per point: -15 becomes -1.875, and (36, -200) becomes
// (4.5, -25). Any scroll phase also makes the event precise, so a phased 120 becomes 15 points
// rather than a notch.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranslateTest,
    ::testing::Values(
        TranslateCase{"WheelNotchDown",
                      {{}, {0, -120}, Qt::NoScrollPhase, false, 1.5},
                      {0, -1, false, false, Phase::none, Phase::none, 1.5}},
        TranslateCase{"TwoNotchesUp",
                      {{}, {0, 240}, Qt::NoScrollPhase, false, 2},
                      {0, 2, false, false, Phase::none, Phase::none, 2}},
        TranslateCase{"HorizontalNotch",
                      {{}, {-120, 0}, Qt::NoScrollPhase, false, 0},
                      {-1, 0, false, false, Phase::none, Phase::none, 0}},
        TranslateCase{"HighResolutionWheelIsPrecise",
                      {{}, {0, -15}, Qt::NoScrollPhase, false, 0},
                      {0, -1.875, true, false, Phase::none, Phase::none, 0}},
        TranslateCase{"X11TouchpadIsPrecise",
                      {{}, {36, -200}, Qt::NoScrollPhase, false, 0},
                      {4.5, -25, true, false, Phase::none, Phase::none, 0}},
        TranslateCase{"PixelDeltaIsPoints",
                      {{3, -7.5}, {24, -60}, Qt::NoScrollPhase, false, 0},
                      {3, -7.5, true, false, Phase::none, Phase::none, 0}},
        TranslateCase{"InvertedPassedOn",
                      {{0, 4}, {}, Qt::ScrollUpdate, true, 0},
                      {0, 4, true, true, Phase::changed, Phase::none, 0}},
        TranslateCase{"BeginWithoutDeltas",
                      {{}, {}, Qt::ScrollBegin, false, 0},
                      {0, 0, true, false, Phase::began, Phase::none, 0}},
        TranslateCase{"PhasedAnglesArePoints",
                      {{}, {0, 120}, Qt::ScrollUpdate, false, 0},
                      {0, 15, true, false, Phase::changed, Phase::none, 0}},
        TranslateCase{"EndWithoutMomentum",
                      {{}, {}, Qt::ScrollEnd, false, 0},
                      {0, 0, true, false, Phase::ended, Phase::none, 0}}),
    [](const ::testing::TestParamInfo<TranslateCase> &info) { return std::string(info.param.name); });

// translate keeps state between calls, so the order of events matters. The first ScrollMomentum
// becomes momentum began and later ones changed. An end after momentum ends the momentum rather
// than the gesture, and once a new ScrollBegin arrives, an end closes the gesture phase again.
TEST_F(RouterTest, MomentumRunBeginsChangesAndEndsTheMomentum)
{
    auto at = [](Qt::ScrollPhase phase, double dy) {
        return PagingInputRouter::QtScroll{{0, dy}, {}, phase, false, 0};
    };
    EXPECT_EQ(router.translate(at(Qt::ScrollBegin, 0)).phase, Phase::began);
    EXPECT_EQ(router.translate(at(Qt::ScrollUpdate, -5)).phase, Phase::changed);
    const Event first = router.translate(at(Qt::ScrollMomentum, -4));
    EXPECT_EQ(first.phase, Phase::none);
    EXPECT_EQ(first.momentumPhase, Phase::began);
    EXPECT_EQ(router.translate(at(Qt::ScrollMomentum, -2)).momentumPhase, Phase::changed);
    const Event end = router.translate(at(Qt::ScrollEnd, 0));
    EXPECT_EQ(end.phase, Phase::none);
    EXPECT_EQ(end.momentumPhase, Phase::ended);
    // The next end belongs to a new gesture again.
    router.translate(at(Qt::ScrollBegin, 0));
    EXPECT_EQ(router.translate(at(Qt::ScrollEnd, 0)).phase, Phase::ended);
}

// The event's timestamp is in milliseconds, so 2500 becomes 2.5 s. The final constructor argument
// true is the inverted flag, which passes straight through.
TEST_F(RouterTest, TranslatesAQWheelEvent)
{
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, true);
    event.setTimestamp(2500);
    const Event e = router.translate(event);
    EXPECT_EQ(e, (Event{0, -1, false, true, Phase::none, Phase::none, 2.5}));
}

// Each phase maps to its own single bit, and none maps to 0.
TEST(PagingPhaseBits, AreThePlatformValues)
{
    EXPECT_EQ(PagingInputRouter::phaseBits(Phase::none), 0);
    EXPECT_EQ(PagingInputRouter::phaseBits(Phase::began), 1);
    EXPECT_EQ(PagingInputRouter::phaseBits(Phase::changed), 4);
    EXPECT_EQ(PagingInputRouter::phaseBits(Phase::ended), 8);
    EXPECT_EQ(PagingInputRouter::phaseBits(Phase::cancelled), 16);
    EXPECT_EQ(PagingInputRouter::phaseBits(Phase::mayBegin), 32);
}

// --- Notch versus precise

TEST_F(RouterTest, NotchStepsAPageAndPreciseInputDrags)
{
    // A notch with paging animation off lands on page 1 at once, and leaves lastPrecise untouched
    // because notches are not precise input.
    router.scroll(notch(-1, 10));
    EXPECT_EQ(host.current, 1);
    EXPECT_FALSE(engine.isInteractivePaging());
    EXPECT_DOUBLE_EQ(lastPrecise, -1);

    // A phaseless precise delta of -30 starts an interactive drag from page 1 and stamps
    // lastPrecise with the event's time, 20.
    router.scroll(precise(-30, 20));
    EXPECT_TRUE(engine.isInteractivePaging());
    EXPECT_EQ(engine.pagingFromPage(), 1);
    EXPECT_EQ(host.current, 2); // the page being entered
    EXPECT_DOUBLE_EQ(lastPrecise, 20);
}

TEST_F(RouterTest, NotchUpGoesBack)
{
    host.current = 3;
    router.scroll(notch(1, 10));
    EXPECT_EQ(host.current, 2);
}

// With a single page, scrolling neither turns nor drags, and precise input is not even recorded.
TEST_F(RouterTest, SinglePageIgnoresScrolling)
{
    host.count = 1;
    router.scroll(notch(-1, 10));
    router.scroll(precise(-50, 11));
    EXPECT_EQ(host.current, 0);
    EXPECT_FALSE(engine.isInteractivePaging());
    EXPECT_DOUBLE_EQ(lastPrecise, -1);
}

// A notch at notchTime after precise input at lastPrecise either turns the page or is held back.
// The cases put the window's end between 1.19 s and 1.3 s after the precise input, and a notch
// timed before that input is held back too.
struct SuppressionCase
{
    const char *name;
    double lastPrecise;
    double notchTime;
    bool turns;
};

class NotchSuppressionTest : public RouterTest, public ::testing::WithParamInterface<SuppressionCase>
{
};

TEST_P(NotchSuppressionTest, NotchesWaitAfterPreciseInput)
{
    lastPrecise = GetParam().lastPrecise;
    router.scroll(notch(-1, GetParam().notchTime));
    EXPECT_EQ(host.current, GetParam().turns ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotchSuppressionTest,
    ::testing::Values(SuppressionCase{"NoPreciseInputYet", -1, 0.5, true},
                      SuppressionCase{"OneSecondAfter", 10, 11, false},
                      SuppressionCase{"JustInside", 10, 11.19, false},
                      SuppressionCase{"AfterTheWindow", 10, 11.3, true},
                      SuppressionCase{"ClockWentBack", 10, 9.5, false},
                      SuppressionCase{"PreciseAtTimeZero", 0, 0.5, false}),
    [](const ::testing::TestParamInfo<SuppressionCase> &info) { return std::string(info.param.name); });

// During a slide, precise input starts no drag, but its time is still recorded. That is why the
// notch at 10.5 falls inside the window and queues nothing.
TEST_F(RouterTest, PreciseInputDuringASlideIsIgnoredButStillSuppressesNotches)
{
    host.animate = true;
    router.scroll(notch(-1, 10));
    ASSERT_TRUE(engine.isPagingAnimating());
    router.scroll(precise(-80, 10.1));
    EXPECT_DOUBLE_EQ(lastPrecise, 10.1);
    EXPECT_EQ(engine.pagingFromPage(), 0); // no drag started over the slide
    EXPECT_FALSE(drag.isActive());
    router.scroll(notch(-1, 10.5));
    EXPECT_FALSE(engine.pendingDirection());
}

// The second notch comes 0.4 s after the first, past the wheel cooldown, so it is queued as
// direction 1 and applied once the first slide finishes, ending on page 2.
TEST_F(RouterTest, NotchDuringASlideIsQueued)
{
    host.animate = true;
    router.scroll(notch(-1, 10));
    ASSERT_TRUE(engine.isPagingAnimating());
    router.scroll(notch(-1, 10.4)); // past the wheel cooldown
    EXPECT_EQ(engine.pendingDirection(), 1);
    runFrames();
    runFrames();
    EXPECT_EQ(host.current, 2);
}

// Eight changes of -15 move 120 points across the 1000-wide view. The ended event then starts a
// slide, which runFrames finishes on page 1.
TEST_F(RouterTest, PhasedSwipeTurnsOnePageWithItsEnd)
{
    host.animate = true;
    router.scroll(precise(0, 1.0, Phase::began));
    for (int i = 1; i <= 8; ++i)
        router.scroll(precise(-15, 1.0 + i * 0.016, Phase::changed));
    EXPECT_TRUE(engine.isInteractivePaging());
    router.scroll(precise(0, 1.2, Phase::ended));
    EXPECT_TRUE(engine.isPagingAnimating());
    runFrames();
    EXPECT_EQ(host.current, 1);
    EXPECT_FALSE(engine.isInteractivePaging());
}

// Twenty changes of +30 pull 600 points towards a page before the first. Edge resistance keeps
// progress at or below 0.22, and the end settles back to page 0.
TEST_F(RouterTest, SwipeTowardsAMissingPageSettlesBack)
{
    host.animate = true;
    router.scroll(precise(0, 1.0, Phase::began));
    for (int i = 1; i <= 20; ++i)
        router.scroll(precise(30, 1.0 + i * 0.016, Phase::changed)); // towards the previous page
    EXPECT_EQ(host.current, 0);
    EXPECT_LE(engine.pagingProgress(), 0.22);
    router.scroll(precise(0, 1.4, Phase::ended));
    runFrames();
    EXPECT_EQ(host.current, 0);
    EXPECT_FALSE(engine.isInteractivePaging());
}

// A key or a side button turns the page while phaseless precise input (an
// X11 touchpad, a high-resolution wheel) drags it: that turn replaces the
// drag's, and later scrolling must start a drag of its own.
TEST_F(RouterTest, DragWhoseTurnWasTakenOverLetsTheNextSwipeDrag)
{
    // The phaseless drag has already put page 2 on show, so goToPage(current + 1) targets page 2,
    // the page the drag was entering.
    host.animate = true;
    router.scroll(precise(-30, 1.0));
    ASSERT_TRUE(drag.isActive());
    engine.goToPage(host.current + 1); // the key's turn, from the page being entered
    runFrames();
    ASSERT_EQ(host.current, 2);
    ASSERT_FALSE(engine.isInteractivePaging());
    // The idle check the drag armed fired during the slide and found it running.
    engine.idleCheck(engine.gestureToken(), drag);

    // Five fresh phaseless events must start a new drag from page 2. A drag left marked active
    // from before would block this.
    for (int i = 0; i < 5; ++i)
        router.scroll(precise(-30, 5.0 + i * 0.016));
    EXPECT_TRUE(engine.isInteractivePaging());
    EXPECT_EQ(engine.pagingFromPage(), 2);
}

// --- Stepping: every scroll event through the wheel navigator (an open folder)

struct SteppingCase
{
    const char *name;
    std::vector<Event> events;
    int page;

    friend void PrintTo(const SteppingCase &row, std::ostream *out) { *out << row.name; }
};

class SteppingRouterTest : public RouterTest, public ::testing::WithParamInterface<SteppingCase>
{
protected:
    // Stepping routing: every scroll goes through the wheel navigator, so precise input steps a
    // page and never drags.
    PagingInputRouter stepper{engine, {wheel, drag, side, pointer, lastPrecise}, false,
                              PagingInputRouter::ScrollRouting::stepping};
};

// Paging animation is off here, so every step lands at once. lastPrecise stays -1 because stepping
// records no precise input, which is why a notch right after a swipe still steps.
TEST_P(SteppingRouterTest, StepsPagesAtOnceAndNeverDrags)
{
    for (const Event &event : GetParam().events)
        stepper.scroll(event);
    EXPECT_EQ(host.current, GetParam().page);
    EXPECT_FALSE(engine.isInteractivePaging());
    EXPECT_FALSE(host.clockRunning);
    EXPECT_DOUBLE_EQ(lastPrecise, -1) << "no notch is held back after precise input";
}

// -60 points step but -40 do not, so the threshold lies between them. The phased gesture totals
// -140 points and still steps only once.
INSTANTIATE_TEST_SUITE_P(
    Cases, SteppingRouterTest,
    ::testing::Values(
        SteppingCase{"APreciseSwipePastTheThresholdSteps", {preciseEvent(-60, 1)}, 1},
        SteppingCase{"APreciseSwipeShortOfTheThresholdStaysPut", {preciseEvent(-40, 1)}, 0},
        SteppingCase{"ANotchRightAfterASwipeStillSteps", {preciseEvent(-60, 1), notchEvent(-1, 1.5)}, 2},
        SteppingCase{"APhasedGestureStepsOnce",
                     {preciseEvent(-30, 1, Phase::began), preciseEvent(-30, 1.02, Phase::changed),
                      preciseEvent(-80, 1.04, Phase::changed), preciseEvent(0, 1.06, Phase::ended)},
                     1},
        SteppingCase{"NotchesUpStopAtTheFirstPage", {notchEvent(1, 1), notchEvent(1, 2)}, 0}),
    [](const ::testing::TestParamInfo<SteppingCase> &info) { return std::string(info.param.name); });

// One scroll logs three lines: the raw event with deltas to one decimal and time to three, the
// wheel's decision, then the page shown.
TEST_F(RouterTest, LogsWheelLinesWithDumpWindows)
{
    PagingInputRouter logging(engine, {wheel, drag, side, pointer, lastPrecise}, true);
    LogCapture log;
    logging.scroll(notch(-1, 3.25));
    EXPECT_EQ(log.lines(), QStringList({"[wheel-event] dx=0.0 dy=-1.0 precise=0 inverted=0 phase=0 momentum=0 t=3.250",
                                        "[wheel] direction=next from=0 to=1 precise=0", "[page] 1"}))
        << log.lines().join('\n').toStdString();
}

// --- Side buttons

struct SideCase
{
    const char *name;
    bool animate;
    // Buttons 3 and 4 turn back and forward; any other button does nothing.
    QList<QPair<int, double>> presses; // button, time
    int expectedPage;
};

class SideButtonTest : public RouterTest, public ::testing::WithParamInterface<SideCase>
{
};

// Starts on page 2, so a single Back lands on 1 and a single Forward on 3.
TEST_P(SideButtonTest, StepsWithCooldown)
{
    host.current = 2;
    host.animate = GetParam().animate;
    for (const auto &[button, t] : GetParam().presses) {
        host.time = t;
        // The fourth argument true accepts the press; RefusedSideButtonUsesNoCooldown passes false
        // to refuse one.
        router.sideButton(button, t, button, true);
        // Frames up to the next press only.
    }
    runFrames();
    EXPECT_EQ(host.current, GetParam().expectedPage);
}

// A repeat 0.1 s after a turn is ignored, while repeats 0.15 s or 0.2 s after still turn. While a
// slide runs, presses are ignored outright: no frames run between presses, so the first slide is
// still going.
INSTANTIATE_TEST_SUITE_P(
    Cases, SideButtonTest,
    ::testing::Values(SideCase{"Back", false, {{3, 1.0}}, 1}, SideCase{"Forward", false, {{4, 1.0}}, 3},
                      SideCase{"SecondPressInCooldown", false, {{3, 1.0}, {3, 1.1}}, 1},
                      SideCase{"SecondPressAfterCooldown", false, {{3, 1.0}, {3, 1.2}}, 0},
                      SideCase{"AlternatingAfterCooldown", false, {{3, 1.0}, {4, 1.15}}, 2},
                      SideCase{"OtherButtonsDoNothing", false, {{2, 1.0}, {5, 1.05}, {1, 1.1}}, 2},
                      SideCase{"OtherButtonUsesNoCooldown", false, {{5, 1.0}, {3, 1.01}}, 1},
                      SideCase{"IgnoredWhileSliding", true, {{3, 1.0}, {3, 1.2}, {4, 1.3}}, 1}),
    [](const ::testing::TestParamInfo<SideCase> &info) { return std::string(info.param.name); });

// A refused press starts no cooldown, so an accepted press 0.01 s later still turns.
TEST_F(RouterTest, RefusedSideButtonUsesNoCooldown)
{
    host.current = 2;
    router.sideButton(3, 1.0, 3, false);
    EXPECT_EQ(host.current, 2);
    router.sideButton(3, 1.01, 3, true);
    EXPECT_EQ(host.current, 1);
}

TEST_F(RouterTest, SideButtonLogLines)
{
    PagingInputRouter logging(engine, {wheel, drag, side, pointer, lastPrecise}, true);
    host.current = 2;
    LogCapture log;
    logging.sideButton(3, 1.0, 3, true);
    EXPECT_TRUE(log.contains("[side-button] button=3 direction=previous from=2 to=1"));
    EXPECT_EQ(log.lines().last(), "[page] 1");
}

// --- Pointer drags

struct PointerCase
{
    const char *name;
    int page;
    // Each move is an x and a time. pointerMoved gets a view width of 1000.
    QList<QPair<double, double>> moves; // x, time; the press is at x 600, time 0
    double releaseTime;
    bool begins;
    int expectedPage;
};

class PointerDragTest : public RouterTest, public ::testing::WithParamInterface<PointerCase>
{
};

// A move of 8 points from x 600 (to 592) begins a drag; 7 points (to 593) does not. After release,
// the pointer must be disarmed in every case.
TEST_P(PointerDragTest, TurnsOnlyPastItsThresholds)
{
    const PointerCase &c = GetParam();
    host.current = c.page;
    router.armPointer(600, 0);
    bool began = false;
    for (const auto &[x, t] : c.moves) {
        if (const auto signal = router.pointerMoved(x, t, 1000))
            began = began || signal->kind == PageDragGesture::Signal::Kind::begin;
    }
    EXPECT_EQ(began, c.begins);
    router.pointerReleased(c.releaseTime);
    runFrames();
    EXPECT_EQ(host.current, c.expectedPage);
    EXPECT_FALSE(engine.isInteractivePaging());
    EXPECT_FALSE(pointer.isArmed());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointerDragTest,
    ::testing::Values(
        PointerCase{"BelowActivation", 1, {{593, 0.1}, {595, 0.5}}, 1.0, false, 1},
        PointerCase{"ActivatesAtEightPoints", 1, {{592, 0.1}}, 1.0, true, 1},
        PointerCase{"FarLeftTurnsToNext", 1, {{500, 0.5}, {400, 1.0}, {300, 1.5}}, 2.0, true, 2},
        PointerCase{"FarRightTurnsToPrevious", 1, {{700, 0.5}, {800, 1.0}, {900, 1.5}}, 2.0, true, 0},
        PointerCase{"ShortSlowDragSpringsBack", 1, {{560, 0.5}, {550, 1.0}}, 1.5, true, 1},
        PointerCase{"FlickCommits", 1, {{580, 0.01}, {560, 0.02}, {540, 0.03}}, 0.04, true, 2},
        PointerCase{"MovedBackBeforeReleaseSpringsBack", 1, {{300, 0.5}, {590, 1.0}}, 1.5, true, 1},
        PointerCase{"FirstPageResists", 0, {{700, 0.2}, {900, 0.4}, {1000, 0.6}}, 1.0, true, 0},
        PointerCase{"LastPageResists", 4, {{500, 0.2}, {300, 0.4}, {0, 0.6}}, 1.0, true, 4}),
    [](const ::testing::TestParamInfo<PointerCase> &info) { return std::string(info.param.name); });

// A pointer drag begun while the drag before still settles counts from the
// page that settle was heading for: the page it sprang back to, or the page
// it turned to. It turns one page from there, and at the last page it only
// pulls against the edge.
struct DragDuringSettleCase
{
    const char *name;
    int page;
    double firstReleaseX;  // the first drag, pressed at x 600
    double secondReleaseX; // the second, pressed at x 600 during the settle
    bool resisted;         // the second drag pulls towards a page that does not exist
    int expectedPage;

    friend void PrintTo(const DragDuringSettleCase &row, std::ostream *out) { *out << row.name; }
};

class DragDuringSettleTest : public RouterTest, public ::testing::WithParamInterface<DragDuringSettleCase>
{
protected:
    // A drag of the pointer from x 600 to `x`, slow enough never to flick.
    void drag(double x, double t)
    {
        // Half the distance by t + 0.5 and all of it by t + 1.0, with the release at t + 1.5, slow
        // enough never to count as a flick.
        router.armPointer(600, t);
        router.pointerMoved(600 + (x - 600) / 2, t + 0.5, 1000);
        router.pointerMoved(x, t + 1.0, 1000);
        // Read before release, since release hands the position to the settle.
        progressBeforeRelease = engine.pagingProgress();
        router.pointerReleased(t + 1.5);
    }
    double progressBeforeRelease = 0;
};

TEST_P(DragDuringSettleTest, CountsFromThePageTheSettleLandsOn)
{
    const DragDuringSettleCase &c = GetParam();
    host.animate = true;
    host.current = c.page;
    drag(c.firstReleaseX, 0);
    ASSERT_TRUE(engine.isPagingAnimating());
    // Two frames of 1/60 s: the first drag's settle is under way but not finished.
    host.time += 2.0 / 60;
    engine.slideTick(host.time);
    ASSERT_TRUE(engine.isPagingAnimating()) << "the first drag is still settling";
    // Pressed at t = 2 while the first drag is still settling. The expected page counts from where
    // that settle was heading: after a spring-back from page 1 the second drag turns to 2 or 0,
    // and after a turn to 2 it turns to 3.
    drag(c.secondReleaseX, 2);
    // Progress below defaultEdgeResistance means the drag pulled towards a page that does not
    // exist. In TurnedToTheLastThenOnward, the first drag reaches page 4 and the second cannot go
    // past it.
    EXPECT_EQ(progressBeforeRelease < PageDragRelease::defaultEdgeResistance, c.resisted)
        << "progress " << progressBeforeRelease;
    runFrames();
    EXPECT_EQ(host.current, c.expectedPage);
    EXPECT_FALSE(engine.isInteractivePaging());
}

INSTANTIATE_TEST_SUITE_P(Cases, DragDuringSettleTest,
                         ::testing::Values(DragDuringSettleCase{"SprungBackThenOnward", 1, 560, 200, false, 2},
                                           DragDuringSettleCase{"SprungBackThenBack", 1, 560, 1000, false, 0},
                                           DragDuringSettleCase{"TurnedThenOnward", 1, 200, 200, false, 3},
                                           DragDuringSettleCase{"TurnedThenBack", 2, 200, 1000, false, 2},
                                           DragDuringSettleCase{"TurnedToTheLastThenOnward", 3, 200, 200, true, 4}),
                         [](const ::testing::TestParamInfo<DragDuringSettleCase> &info) {
                             return std::string(info.param.name);
                         });

// A key, a wheel notch or a side button turns the page while the pointer
// still holds a drag: that turn replaces the drag's and ends where it was
// going. The pointer moved and released afterwards neither moves that turn
// nor springs it back.
struct TakenOverPointerCase
{
    const char *name;
    enum class Input { key, wheelNotch, sideButton } input;

    friend void PrintTo(const TakenOverPointerCase &row, std::ostream *out) { *out << row.name; }
};

class TakenOverPointerDragTest : public RouterTest, public ::testing::WithParamInterface<TakenOverPointerCase>
{
};

TEST_P(TakenOverPointerDragTest, LeavesTheOtherTurnAlone)
{
    host.animate = true;
    host.current = 1;
    router.armPointer(600, 0);
    router.pointerMoved(550, 0.5, 1000);
    router.pointerMoved(500, 1.0, 1000);
    // Moving 100 points left over 1 s makes the drag interactive and puts page 2 on show.
    ASSERT_TRUE(engine.isInteractivePaging());
    ASSERT_EQ(host.current, 2); // the page being entered

    switch (GetParam().input) {
    case TakenOverPointerCase::Input::key: engine.goToPage(host.current + 1); break;
    // lastPrecise is still -1, so nothing holds this notch back.
    case TakenOverPointerCase::Input::wheelNotch: router.scroll(notch(-1, 1.05)); break;
    case TakenOverPointerCase::Input::sideButton: router.sideButton(4, 1.05, 4, true); break;
    }
    ASSERT_TRUE(engine.isPagingAnimating());
    // Every input turns from page 2, the page the drag was entering, so the expected landing page
    // is 3.
    ASSERT_EQ(engine.pagingFromPage(), 2);

    // The pointer, still down, goes back towards where it was pressed and
    // lets go slowly: on its own turn that would spring back.
    router.pointerMoved(590, 1.5, 1000);
    router.pointerReleased(2.0);
    // The takeover slide still ends at progress 1, a full turn; the late pointer moves and release
    // leave it alone.
    EXPECT_DOUBLE_EQ(engine.slideTo(), 1);
    runFrames();
    EXPECT_EQ(host.current, 3);
    EXPECT_FALSE(engine.isInteractivePaging());
}

INSTANTIATE_TEST_SUITE_P(Inputs, TakenOverPointerDragTest,
                         ::testing::Values(TakenOverPointerCase{"Key", TakenOverPointerCase::Input::key},
                                           TakenOverPointerCase{"WheelNotch", TakenOverPointerCase::Input::wheelNotch},
                                           TakenOverPointerCase{"SideButton", TakenOverPointerCase::Input::sideButton}),
                         [](const ::testing::TestParamInfo<TakenOverPointerCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(RouterTest, PointerDragAtAnEdgeIsResisted)
{
    router.armPointer(600, 0);
    // Page 0 has no previous page, so the drag only pulls against the edge.
    router.pointerMoved(1000, 0.5, 1000); // 400 points towards a missing previous page
    EXPECT_TRUE(engine.isInteractivePaging());
    EXPECT_EQ(host.current, 0);
    EXPECT_LT(engine.pagingProgress(), 0.22);
    // 400 points out of 1000 would be 0.4 unresisted; resistance brings it to between 0.1 and
    // 0.22.
    EXPECT_GT(engine.pagingProgress(), 0.1);
}

TEST_F(RouterTest, UnarmedPointerMovesNothing)
{
    // Without armPointer, pointerMoved returns an empty result and pointerReleased returns false.
    EXPECT_FALSE(router.pointerMoved(100, 0.5, 1000));
    EXPECT_FALSE(router.pointerReleased(0.6));
    EXPECT_FALSE(engine.isInteractivePaging());
}

} // namespace

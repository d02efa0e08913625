/*
 * Builds one control for each row of settingsTable(): a pop-up, a toggle or a slider, parented to
 * the context's holder and kept in m_bound in table order. rows() hands a page the controls of one
 * section, each wrapped in a SettingsRow with its caption, and refresh() sets every control from a
 * Settings without emitting signals. A user's change goes through use(): the row's write() makes a
 * change that the host applies and saves. Sliders instead preview every step and are written once,
 * when let go or after resting, tracked by m_pendingSlider and m_pendingRow.
 */
#include "setting_controls.h"

#include "popup_button.h"
#include "settings_context.h"
#include "settings_row.h"
#include "settings_slider.h"
#include "settings_style.h"
#include "toggle_switch.h"

#include "localization/l10n.h"

#include "timer_scheduler.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace {

constexpr int kControlWidth = 200;

// A slider and the label of its value, side by side.
QWidget *sliderLine(SettingsSlider *slider, QLabel *valueLabel)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(slider, 0, Qt::AlignVCenter);
    // The width of "100%" in the value font: the room every value label takes, and the spacer's
    // room where a slider has no label.
    const int valueWidth = QFontMetrics(SettingsStyle::font(13)).horizontalAdvance(QStringLiteral("100%"));
    if (valueLabel) {
        valueLabel->setFont(SettingsStyle::font(13));
        SettingsStyle::setTextColor(valueLabel, SettingsStyle::label());
        // One width for every value, so that the sliders keep one length.
        valueLabel->setFixedWidth(valueWidth);
        line->addWidget(valueLabel, 0, Qt::AlignVCenter);
        valueLabel->show();
    } else {
        // The room a value would take, so that every slider of the window
        // starts and ends where the others do.
        line->addSpacing(line->spacing() + valueWidth);
    }
    slider->show();
    return row;
}

} // namespace

SettingControls::SettingControls(SettingsContext &context) : m_context(context)
{
    // The slider connections find their Bound by its index, so m_bound keeps exactly the table's
    // order, one entry per row.
    m_bound.reserve(settingsTable().size());
    for (const SettingRow &row : settingsTable())
        bind(row);
}

SettingControls::~SettingControls() = default;

void SettingControls::bind(const SettingRow &row)
{
    QWidget *holder = m_context.holder();
    Bound bound{&row, nullptr, nullptr};
    switch (row.control) {
    case SettingRow::Control::popup: {
        auto *popup = new PopupButton(holder);
        popup->setFixedWidth(kControlWidth);
        // activated(): the user's choice only, also of the item already chosen.
        connect(popup, &QComboBox::activated, this, [this, &row](int item) { use(row, item); });
        bound.control = popup;
        break;
    }
    case SettingRow::Control::toggle: {
        auto *toggle = new ToggleSwitch(holder);
        // clicked(): a click or a key press, not setChecked().
        connect(toggle, &QAbstractButton::clicked, this, [this, &row](bool on) { use(row, on ? 1 : 0); });
        bound.control = toggle;
        break;
    }
    case SettingRow::Control::slider: {
        auto *slider = new SettingsSlider(holder);
        slider->setFixedWidth(kControlWidth);
        if (row.valueLabel) {
            // Shows the default Settings' value until refresh() sets the real one.
            bound.valueLabel = new QLabel(percentText(row.read(Settings())), holder);
            bound.valueLabel->setObjectName(QString::fromLatin1(row.valueLabel));
            bound.valueLabel->setTextFormat(Qt::PlainText);
        }
        bound.control = slider;
        // Taken before the push_back below, so it is this Bound's own position in m_bound.
        const std::size_t index = m_bound.size();
        // valueChanged() comes from the user only: refresh() blocks signals.
        connect(slider, &QAbstractSlider::valueChanged, this, [this, index] { sliderMoved(m_bound.at(index)); });
        connect(slider, &QAbstractSlider::sliderReleased, this, [this, slider] { sliderRested(slider); });
        break;
    }
    }
    bound.control->setObjectName(QString::fromLatin1(row.name));
    m_bound.push_back(bound);
}

QList<QWidget *> SettingControls::rows(SettingsSection section)
{
    QList<QWidget *> rows;
    for (const Bound &bound : m_bound) {
        const SettingRow &row = *bound.row;
        if (row.section != section)
            continue;
        QWidget *shown = bound.control;
        if (auto *popup = qobject_cast<PopupButton *>(bound.control)) {
            // Items and font are set again on every build, with signals blocked so that refilling
            // the pop-up emits nothing.
            const QSignalBlocker quiet(popup);
            popup->setItems(row.items());
            popup->setFont(SettingsStyle::font(14.5));
        } else if (auto *slider = qobject_cast<SettingsSlider *>(bound.control)) {
            {
                // Blocked only around the range: a range that clamps the value would emit
                // valueChanged, which previews and writes a setting; the block ends before the
                // slider is laid out.
                const QSignalBlocker quiet(slider);
                slider->setDoubleRange(row.minimum, row.maximum);
            }
            shown = sliderLine(slider, bound.valueLabel);
        }
        rows.append(new SettingsRow(L(row.caption), shown));
    }
    return rows;
}

void SettingControls::refresh(const Settings &settings)
{
    // Every control stays blocked until the function returns, so setting a slider here never
    // reaches sliderMoved and writes back the value just read.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    blockers.reserve(m_bound.size());
    for (const Bound &bound : m_bound)
        blockers.push_back(std::make_unique<QSignalBlocker>(bound.control));

    for (const Bound &bound : m_bound) {
        const double value = bound.row->read(settings);
        // The value read is the pop-up's index (2.0 selects the third item); for a toggle, any
        // nonzero value means on.
        if (auto *popup = qobject_cast<PopupButton *>(bound.control))
            popup->setCurrentIndex(int(value));
        else if (auto *toggle = qobject_cast<ToggleSwitch *>(bound.control))
            toggle->setChecked(value != 0);
        else if (auto *slider = qobject_cast<SettingsSlider *>(bound.control))
            slider->setDoubleValue(value);
        if (bound.valueLabel)
            bound.valueLabel->setText(percentText(value));
    }
}

QList<QWidget *> SettingControls::widgets() const
{
    QList<QWidget *> widgets;
    for (const Bound &bound : m_bound) {
        widgets.append(bound.control);
        if (bound.valueLabel)
            widgets.append(bound.valueLabel);
    }
    return widgets;
}

void SettingControls::use(const SettingRow &row, double value)
{
    const SettingsHost::SettingsChange change = row.write(value);
    // A row whose write() gives an empty change does nothing.
    if (!change)
        return;
    m_context.host().updateSettings(change);
    if (row.report) {
        // A default Settings with only this change applied, so report() sees the value just
        // chosen.
        Settings chosen;
        change(chosen);
        row.report(m_context, chosen);
    } else {
        m_context.showTip();
    }
}

void SettingControls::sliderMoved(const Bound &bound)
{
    auto *slider = static_cast<SettingsSlider *>(bound.control);
    const double value = slider->doubleValue();
    if (bound.valueLabel)
        bound.valueLabel->setText(percentText(value));
    // The first step of a slider is a new action: what the line said of
    // the one before goes.
    if (m_pendingSlider != slider)
        m_context.showTip();
    // Another slider's value waiting to be written goes first.
    if (m_pendingSlider && m_pendingSlider != slider)
        commitPendingSlider();
    // Only previewed: nothing is saved until commitPendingSlider().
    m_context.host().previewSettings(bound.row->write(value));
    m_pendingSlider = slider;
    m_pendingRow = bound.row;
    // A dragged slider is written when it is let go; keys and the wheel move
    // it step by step, so it is written once it has rested.
    m_sliderRest.reset();
    if (!slider->isSliderDown()) {
        // The timer may fire after this object is gone; the QPointer then turns the callback into
        // nothing.
        QPointer<SettingControls> self(this);
        m_sliderRest = m_context.scheduler().schedule(sliderRestDelay, false, [self] {
            if (self)
                self->commitPendingSlider();
        });
    }
}

void SettingControls::sliderRested(SettingsSlider *slider)
{
    // Only the slider still pending is written; one already written by another slider's step is
    // left alone.
    if (m_pendingSlider == slider)
        commitPendingSlider();
}

void SettingControls::commitPendingSlider()
{
    // The pending state is cleared before writing, so a later timer or release finds nothing and
    // writes no second time.
    m_sliderRest.reset();
    const SettingRow *row = m_pendingRow;
    const QPointer<SettingsSlider> slider = m_pendingSlider;
    m_pendingSlider.clear();
    m_pendingRow = nullptr;
    // A slider destroyed meanwhile, or nothing pending, writes nothing.
    if (!slider || !row)
        return;
    m_context.host().updateSettings(row->write(slider->doubleValue()));
}

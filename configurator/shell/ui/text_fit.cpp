/*
 * Fits captions by widening the control, narrowing a label's buddy field or eliding the text, and
 * keeps what it must remember as dynamic properties on the widgets. fit_caption marks a control
 * and passes it to the label or button routine, which brings back the full text, measures it and
 * elides only when the room runs out. refit_captions repeats this for the marked controls. The
 * first geometry seen of a button or buddy field counts as its designed one, so it must be placed
 * before its first fit.
 */
#include "configurator/shell/ui/text_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QStyle>
#include <QVariant>

#include <algorithm>

namespace {

constexpr int kGap = 4;        // between a caption and its neighbour
constexpr int kMinField = 48;  // what a field keeps for typing
constexpr const char* kDesigned = "orch_designed_geometry";
constexpr const char* kFullText = "orch_full_text";
constexpr const char* kOwnHint = "orch_own_hint";
constexpr const char* kFitted = "orch_fitted";
constexpr const char* kShownText = "orch_shown_text"; // the elided text put in place of the full one

// The left edge and width the window gave the control before any fitting;
// its top and height stay the window's to change.
QRect designed(QWidget* w)
{
    const QVariant kept = w->property(kDesigned);
    QRect place = kept.isValid() ? kept.toRect() : w->geometry();
    // Recorded once only: a left edge or width the window sets after the first fit is overridden
    // by the next one.
    if (!kept.isValid()) w->setProperty(kDesigned, place);
    return QRect(place.left(), w->y(), place.width(), w->height());
}

int text_width(const QWidget* w, const QString& text)
{
    // The ampersand that marks a shortcut is not drawn, so it must not count towards the width.
    return w->fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

int button_room_needed(const QAbstractButton* b)
{
    // The size hint includes the indicator beside the text. For other buttons the need is added up
    // by hand, since a push button's hint can hold a style's minimum width, more than the text
    // takes.
    if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b)) return b->sizeHint().width();
    const QStyle* style = b->style();
    int need = text_width(b, b->text()) + 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
               2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
    if (!b->icon().isNull()) need += b->iconSize().width() + kGap;
    return need;
}

// The left edge of the nearest visible sibling to the right of `rect` on its
// row, or the parent's right edge.
int room_right_of(const QWidget* w, const QRect& rect)
{
    const QWidget* parent = w->parentWidget();
    int limit = parent ? parent->width() - kGap : rect.right() + 1;
    if (!parent) return limit;
    for (const QWidget* other : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // isHidden() and not !isVisible(): before the window is shown no child is visible yet, but
        // those not hidden on purpose already take up room.
        if (other == w || other->isHidden()) continue;
        const QRect g = other->geometry();
        if (g.contains(rect)) continue; // a panel or frame behind the control
        // One shared pixel row is enough. A sibling at left edge 200 then gives a limit of 196.
        const bool same_row = g.top() <= rect.bottom() && g.bottom() >= rect.top();
        if (same_row && g.left() > rect.left()) limit = std::min(limit, g.left() - kGap);
    }
    return limit;
}

// Remembers the hint the window gave, so an elided text's hint can be rebuilt.
QString own_hint(QWidget* w)
{
    const QString shown = w->toolTip();
    const QString full = w->property(kFullText).toString();
    // A hint that begins with the full text was written by show_elided, so the stored own hint is
    // returned. Any other hint came from the window and replaces the stored one.
    if (!full.isEmpty() && shown.startsWith(full)) return w->property(kOwnHint).toString();
    w->setProperty(kOwnHint, shown);
    return shown;
}

QString caption_of(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w)) return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
    return {};
}

void set_caption(QWidget* w, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(w)) label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(text);
}

void show_elided(QWidget* w, const QString& full, const QString& elided, const QString& hint)
{
    w->setProperty(kFullText, full);
    w->setProperty(kShownText, elided);
    w->setToolTip(hint.isEmpty() ? full : full + QLatin1Char('\n') + hint);
    if (auto* label = qobject_cast<QLabel*>(w)) label->setText(elided);
    else if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(elided);
    else if (auto* group = qobject_cast<QGroupBox*>(w)) group->setTitle(elided);
}

// Back to the whole text before a new fit. A caption set anew since it was
// elided keeps the new text.
void forget_elided(QWidget* w, const QString& hint)
{
    const QString full = w->property(kFullText).toString();
    if (full.isEmpty()) return;
    if (caption_of(w) == w->property(kShownText).toString()) set_caption(w, full);
    w->setProperty(kFullText, QString());
    w->setToolTip(hint);
}

void fit_label(QLabel* label)
{
    // Wrapped text breaks by itself, and eliding rich text could cut through a tag, so both just
    // take their natural size.
    if (label->wordWrap() || Qt::mightBeRichText(label->text())) {
        label->adjustSize();
        return;
    }
    // The order matters: own_hint recognises an elided text's hint by the stored full text, which
    // forget_elided clears.
    const QString hint = own_hint(label);
    forget_elided(label, hint);
    label->adjustSize();
    QWidget* buddy = label->buddy();
    if (buddy) {
        const QRect field = designed(buddy);
        buddy->setGeometry(field);
        const int overlap = label->x() + label->width() + kGap - field.left();
        // A label at 10, 120 wide, before a field at 100, 150 wide: the overlap is 10 + 120 + 4 -
        // 100 = 34, and the field keeps 116, so it moves to 134. A field 80 wide would keep only
        // 46, less than kMinField, so it stays and the label is elided.
        if (overlap > 0 && field.width() - overlap >= kMinField) {
            buddy->setGeometry(field.adjusted(overlap, 0, 0, 0));
            return;
        }
    }
    const int limit = buddy ? buddy->x() - kGap : room_right_of(label, label->geometry());
    if (label->x() + label->width() <= limit) return;
    // A limit to the left of the label gives no room at all, not a negative width.
    const int room = std::max(0, limit - label->x());
    const QString full = label->text();
    show_elided(label, full, label->fontMetrics().elidedText(full, Qt::ElideRight, room), hint);
    label->resize(room, label->height());
}

void fit_button(QAbstractButton* button)
{
    const QString hint = own_hint(button);
    forget_elided(button, hint);
    const QRect place = designed(button);
    button->setGeometry(place);
    const int need = button_room_needed(button);
    if (need <= place.width()) return;
    // The designed width is the least a button gets, even when a neighbour stands closer than
    // that.
    const int room = std::max(place.width(), room_right_of(button, place) - place.left());
    button->resize(std::min(need, room), place.height());
    if (need <= room) return;
    const QString full = button->text();
    // What margins, frame, icon or indicator take besides the text. With a need of 130 and a text
    // of 100, spare is 30, so a room of 110 leaves 80 for the elided text.
    const int spare = need - text_width(button, full);
    show_elided(button, full, button->fontMetrics().elidedText(full, Qt::ElideRight, room - spare), hint);
}

} // namespace

void fit_caption(QWidget* control)
{
    if (control->isWindow()) return;
    // Marked even when a button has no text yet, so that refit_captions picks it up once it has
    // one.
    control->setProperty(kFitted, true);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        fit_label(label);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        if (!button->text().isEmpty()) fit_button(button);
    }
}

void refit_captions(QWidget* window)
{
    // A layout otherwise acts on a later event, and the captions would be measured against
    // outdated panel widths.
    if (QLayout* layout = window->layout()) layout->activate();
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->property(kFitted).toBool()) fit_caption(w);
}

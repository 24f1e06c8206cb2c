/*
 * Draws one DataArea as a grid of byte cells and answers hovering over it. show_area stores the
 * area and the PGN database as bare pointers; painting, sizes and tooltips then read them afresh
 * each time, so both must outlive their use here, and a null area gives an all-grey grid.
 * cell_rect and byte_at turn bytes into pixels and back from the same constants, which keeps the
 * painting and the hover text on the same cell. paintEvent lays down the cells first, then the row
 * numbers, then the module bands and the limit line on top.
 */
#include "configurator/datamap/ui/data_map_view.h"

#include "configurator/datamap/map_rows.h"
#include "configurator/lang/lang_table.h"
#include "configurator/pgn/pgn_describe.h"
#include "configurator/shell/ui/window_style.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr int kLeft = 44;         // byte numbers of the rows
// With these sizes the widget is 44 + 8 * 66 + 8 + 150 = 730 pixels wide, whatever the area holds.
constexpr int kCellWidth = 66, kCellHeight = 32, kTop = 4;
constexpr int kBandGap = 8, kBandWidth = 150;
constexpr std::uint32_t kBytesPerRow = 8;

QString entry(const LangTable& t, int index, std::initializer_list<std::string_view> args = {})
{
    return qs(fill_text(t.text(index), args));
}

} // namespace

DataMapView::DataMapView(const LangTable& texts, QWidget* parent) : QWidget(parent), texts_(texts)
{
    // Without tracking, Qt sends mouse moves only while a button is held, and the tooltip needs
    // them to notice that the pointer has left its cell.
    setMouseTracking(true);
}

void DataMapView::show_area(const DataArea* area, const PgnDatabase* pgns)
{
    area_ = area;
    pgns_ = pgns;
    // The minimum follows the new area's length, so a surrounding scroll area scrolls rather than
    // squeezing the widget. The explicit update() is needed because an area of the same length
    // changes no size and so might cause no repaint.
    setMinimumSize(sizeHint());
    updateGeometry();
    update();
}

std::uint32_t DataMapView::shown_bytes() const
{
    // At least up to the limit, so the room that is left shows too.
    std::uint32_t bytes = kProfibusLimit;
    if (area_) bytes = std::max(bytes, area_->length);
    // Rounded up to whole rows: 244 bytes show as 248, and an area of 250 bytes shows as 256.
    return (bytes + kBytesPerRow - 1) / kBytesPerRow * kBytesPerRow;
}

QSize DataMapView::sizeHint() const
{
    const int rows = static_cast<int>(shown_bytes() / kBytesPerRow);
    return {kLeft + 8 * kCellWidth + kBandGap + kBandWidth, kTop + rows * kCellHeight + 4};
}

QRect DataMapView::cell_rect(std::uint32_t byte) const
{
    const int row = static_cast<int>(byte / kBytesPerRow), col = static_cast<int>(byte % kBytesPerRow);
    return {kLeft + col * kCellWidth, kTop + row * kCellHeight, kCellWidth, kCellHeight};
}

// Inverse of cell_rect, -1 outside the grid. Point (200, 100) is in row (100 - 4) / 32 = 3 and
// column (200 - 44) / 66 = 2, so it gives byte 26.
int DataMapView::byte_at(QPoint point) const
{
    // Tested before the divisions, since integer division rounds toward zero: x = 40 would
    // otherwise land in column 0.
    if (point.x() < kLeft || point.x() >= kLeft + 8 * kCellWidth || point.y() < kTop) return -1;
    const std::uint32_t byte = static_cast<std::uint32_t>((point.y() - kTop) / kCellHeight) * kBytesPerRow +
                               static_cast<std::uint32_t>((point.x() - kLeft) / kCellWidth);
    return byte < shown_bytes() ? static_cast<int>(byte) : -1;
}

// Colours repeat after eight blocks: index 8 has the colour of index 0.
QColor DataMapView::block_colour(std::size_t index)
{
    static const QColor kColours[] = {QColor(0xA8, 0xD8, 0xFF), QColor(0xFF, 0xE0, 0x8A), QColor(0xB8, 0xF0, 0xB0),
                                      QColor(0xFF, 0xC4, 0xB0), QColor(0xD8, 0xC8, 0xFF), QColor(0xA8, 0xF0, 0xE8),
                                      QColor(0xF8, 0xC8, 0xE8), QColor(0xE8, 0xE8, 0xA0)};
    return kColours[index % std::size(kColours)];
}

QColor DataMapView::unused_colour()
{
    return {0xEC, 0xEC, 0xEC};
}

QString DataMapView::cell_hint(std::uint32_t byte) const
{
    QStringList lines;
    QString head = entry(texts_, 706, {std::to_string(byte)});
    if (area_) {
        if (const GsdModule* m = module_at(*area_, byte))
            head += QStringLiteral(" \u2014 ") + entry(texts_, 716, {std::to_string(m->port), std::to_string(m->length)});
    }
    lines << head;
    // Added for unused cells too, because it depends on the position alone.
    if (byte >= kProfibusLimit) lines << entry(texts_, 722);
    const ByteInfo info = area_ ? byte_info(*area_, byte) : ByteInfo{};
    if (!info.block) {
        lines << entry(texts_, 714);
        return lines.join(QLatin1Char('\n'));
    }
    const MapBlock& b = *info.block;
    // Without a PGN database the bare number stands in for the title.
    QString frame = entry(texts_, 707, {std::to_string(b.row), pgns_ ? pgn_title(b.pgn, *pgns_) : std::to_string(b.pgn)});
    if (!b.mnemonic.empty()) frame += QStringLiteral(" (") + qs(b.mnemonic) + QLatin1Char(')');
    lines << frame;
    // The byte's place inside its own message, with its bit range: nmea_byte 2 covers bits 16 to
    // 23.
    lines << entry(texts_, 708, {std::to_string(info.nmea_byte), std::to_string(info.nmea_byte * 8),
                                 std::to_string(info.nmea_byte * 8 + 7)});
    for (const MapField* f : info.fields) {
        QStringList parts;
        // The last bit is inclusive: a field at bit 12 with 4 bits reads "bits 12-15". The bits
        // are those of the whole field, even when it runs on beyond this byte.
        parts << entry(texts_, 709, {f->name}) + QStringLiteral(" (bits %1-%2)").arg(f->field_bit).arg(f->field_bit + f->field_bits - 1);
        // A resolution of zero and an empty unit are left out; the signed or unsigned entry always
        // closes the line.
        if (f->resolution) parts << entry(texts_, 710, {resolution_text(f->resolution)});
        if (!f->unit.empty()) parts << entry(texts_, 711, {f->unit});
        parts << entry(texts_, f->is_signed ? 712 : 713);
        lines << parts.join(QStringLiteral(", "));
    }
    return lines.join(QLatin1Char('\n'));
}

bool DataMapView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int byte = byte_at(help->pos());
        // The cell's rectangle goes along with the text, so Qt hides the tip once the pointer
        // leaves the cell and the next cell can show its own.
        if (byte < 0) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), cell_hint(static_cast<std::uint32_t>(byte)), this, cell_rect(static_cast<std::uint32_t>(byte)));
        return true;
    }
    return QWidget::event(event);
}

void DataMapView::paint_cell(QPainter& p, std::uint32_t byte) const
{
    const QRect r = cell_rect(byte);
    const ByteInfo info = area_ ? byte_info(*area_, byte) : ByteInfo{};
    std::size_t index = 0;
    // The subtraction is valid only while byte_info returns a pointer into area_->blocks itself,
    // not to a copy.
    if (info.block) index = static_cast<std::size_t>(info.block - area_->blocks.data());
    p.fillRect(r, info.block ? block_colour(index) : unused_colour());
    // Hatched over the block colour, so a frame beyond the limit can still be told by its colour.
    if (byte >= kProfibusLimit && info.block) p.fillRect(r, QBrush(QColor(0xD0, 0x20, 0x20), Qt::BDiagPattern));
    p.setPen(QColor(0xB0, 0xB0, 0xB0));
    // One pixel smaller, because drawRect with a thin pen reaches one pixel past the rectangle's
    // right and bottom edges, into the neighbouring cells.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (!info.block) return;

    const MapBlock& b = *info.block;
    const bool block_start = byte == b.offset;
    const MapField* starting = nullptr;
    // Only a field whose first byte is this one counts; a field continuing from the cell before
    // gets neither a line nor its name again. When several begin in the same byte, the first in
    // the list gives the name.
    for (const MapField* f : info.fields)
        if (f->first_byte == byte) {
            starting = f;
            break;
        }
    // Frame borders strong, field borders thin and dark.
    p.setPen(QPen(Qt::black, block_start ? 3 : 1));
    if (block_start || starting) p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(Qt::black);
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    const QRect text = r.adjusted(3, 1, -2, -1);
    const QFontMetrics fm(font);
    // Repeated at the start of each row, so a block that runs over several rows stays labelled.
    if (block_start || byte % kBytesPerRow == 0) {
        font.setBold(true);
        p.setFont(font);
        p.drawText(text, Qt::AlignLeft | Qt::AlignTop,
                   fm.elidedText(QStringLiteral("%1: %2").arg(b.row).arg(b.pgn), Qt::ElideRight, text.width()));
        // The painter is shared by all cells, so bold must be off again before the lower text and
        // the next cell.
        font.setBold(false);
        p.setFont(font);
    }
    QString second;
    if (starting) second = qs(starting->name);
    else if (block_start) second = qs(b.mnemonic);
    if (!second.isEmpty())
        p.drawText(text, Qt::AlignLeft | Qt::AlignBottom, fm.elidedText(second, Qt::ElideRight, text.width()));
}

void DataMapView::paint_bands(QPainter& p) const
{
    const int x = kLeft + 8 * kCellWidth + kBandGap;
    if (area_) {
        for (std::size_t i = 0; i < area_->modules.size(); ++i) {
            const GsdModule& m = area_->modules[i];
            const QRect first = cell_rect(static_cast<std::uint32_t>(m.first));
            const QRect last = cell_rect(static_cast<std::uint32_t>(m.first + m.length - 1));
            // Spans whole rows, even if the module starts or ends in the middle of one: bytes 0 to
            // 15 give a band beside rows 0 and 1.
            const QRect band(x, first.top(), kBandWidth / 3, last.bottom() - first.top());
            p.fillRect(band, i % 2 ? QColor(0xC8, 0xD8, 0xF0) : QColor(0xE0, 0xE8, 0xF8));
            p.setPen(QColor(0x40, 0x50, 0x80));
            p.drawRect(band.adjusted(0, 0, -1, 0));
            p.drawText(QRect(band.right() + 4, band.top(), kBandWidth - kBandWidth / 3 - 4, kCellHeight),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       entry(texts_, 716, {std::to_string(m.port), std::to_string(m.length)}));
        }
    }
    // The limit: a red step along the top of byte 244 and the rows after it.
    const QRect at = cell_rect(kProfibusLimit);
    // OR-ing with 7 finds the last byte of the limit's row: 244 gives 247. The row after it begins
    // at (244 / 8 + 1) * 8 = 248.
    const QRect row_end = cell_rect(kProfibusLimit | (kBytesPerRow - 1));
    const QRect next_row = cell_rect((kProfibusLimit / kBytesPerRow + 1) * kBytesPerRow);
    p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 3));
    p.drawLine(at.topLeft(), QPoint(row_end.right(), at.top()));
    p.drawLine(at.topLeft(), at.bottomLeft());
    // Closes the step: bytes 240 to 243 are still allowed, so left of byte 244 the line runs one
    // row lower.
    p.drawLine(QPoint(kLeft, next_row.top()), at.bottomLeft());
    p.drawText(QRect(x, at.top() - kCellHeight / 2, kBandWidth, kCellHeight), Qt::AlignLeft | Qt::AlignVCenter,
               entry(texts_, 715));
}

void DataMapView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const std::uint32_t bytes = shown_bytes();
    for (std::uint32_t byte = 0; byte < bytes; ++byte) paint_cell(p, byte);
    p.setPen(Qt::darkGray);
    for (std::uint32_t row = 0; row < bytes / kBytesPerRow; ++row) {
        const QRect r = cell_rect(row * kBytesPerRow);
        p.drawText(QRect(0, r.top(), kLeft - 6, r.height()), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(row * kBytesPerRow));
    }
    // Last, as the cells' fills would otherwise cover the limit line.
    paint_bands(p);
}

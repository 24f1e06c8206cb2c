#pragma once
#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include "configurator/datamap/data_map.h"

class LangTable;
class PgnDatabase;

// One direction of the PROFIBUS data drawn as the PLC sees it: a row of eight
// cells per 8 bytes, each frame a coloured block split at its fields, the
// GSD modules as bands on the right and the 244-byte limit as a red step.
class DataMapView : public QWidget {
    Q_OBJECT
public:
    DataMapView(const LangTable& texts, QWidget* parent = nullptr);

    void show_area(const DataArea* area, const PgnDatabase* pgns);

    // What hovering the cell of `byte` tells.
    QString cell_hint(std::uint32_t byte) const;
    QRect cell_rect(std::uint32_t byte) const;
    // The colour of the block with this index in the area (cells of no frame are light grey).
    static QColor block_colour(std::size_t index);
    static QColor unused_colour();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::uint32_t shown_bytes() const;
    int byte_at(QPoint point) const;
    void paint_cell(class QPainter& p, std::uint32_t byte) const;
    void paint_bands(class QPainter& p) const;

    const LangTable& texts_;
    const DataArea* area_ = nullptr;
    const PgnDatabase* pgns_ = nullptr;
};

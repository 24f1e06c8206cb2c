// Every configurator window in every shipped language: no caption, header
// or label needs more room than its control has, nothing runs under a
// neighbour, and each window opens in the middle of the screen. A new or
// changed translation that does not fit fails here.
#include "configurator/lang/lang_table.h"
#include "configurator/shell/ui/configurator_program.h"
#include "configurator/shell/ui/version_checker.h"

#include "support/temp_dir.h"
#include "support/ui/recording_dialogs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace fs = std::filesystem;

namespace {

QString name_of(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

int text_width(const QWidget* w, const QString& text)
{
    return w->fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

// The room a control's caption needs; 0 for a control that is not checked.
int room_needed(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty() || label->wordWrap() || Qt::mightBeRichText(label->text())) return 0;
        const QMargins m = label->contentsMargins();
        return text_width(label, label->text()) + m.left() + m.right() + 2 * label->margin();
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return static_cast<const QAbstractButton*>(w)->text().isEmpty() ? 0 : w->sizeHint().width();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        if (button->text().isEmpty()) return 0;
        const QStyle* style = button->style();
        int need = text_width(button, button->text()) + 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                   2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        if (!button->icon().isNull()) need += button->iconSize().width() + 4;
        return need;
    }
    if (const auto* box = qobject_cast<const QComboBox*>(w)) return box->count() ? box->sizeHint().width() : 0;
    return 0;
}

// Where a label's text is drawn, in its parent's coordinates: the glyphs'
// own box placed as QLabel places a line (its alignment in the contents
// rectangle), not the label's whole rectangle. Two labels clash when their
// texts meet; a big title whose box reaches into the line below is no clash
// as long as its letters stay clear of that line's letters.
QRect text_ink(const QLabel* label)
{
    const QFontMetrics metrics = label->fontMetrics();
    const QRect inside = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    const QRect line = QStyle::alignedRect(label->layoutDirection(), QStyle::visualAlignment(label->layoutDirection(), label->alignment()),
                                           QSize(metrics.horizontalAdvance(label->text()), metrics.height()), inside);
    const QRect glyphs = metrics.tightBoundingRect(label->text());
    return glyphs.translated(line.left(), line.top() + metrics.ascent()).translated(label->pos());
}

// The caption band of a group box: where its title is drawn.
QRect title_rect(const QGroupBox* group)
{
    QFont font = group->font();
    const int width = QFontMetrics(font).horizontalAdvance(group->title()) + 8;
    return QRect(8, 0, width, QFontMetrics(font).height());
}

void check_control(QWidget* window, QWidget* w, QStringList& problems)
{
    const QString where = name_of(window) + "/" + name_of(w) + ": ";
    if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
        if (group->title().trimmed().isEmpty()) return;
        const QRect title = title_rect(group);
        if (title.right() > group->width())
            problems << where + QString("title needs %1 px, has %2").arg(title.right()).arg(group->width());
        for (const QWidget* inside : group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (inside->isVisibleTo(window) && inside->geometry().intersects(title))
                problems << where + "title runs under " + name_of(inside);
        return;
    }
    if (const auto* header = qobject_cast<const QHeaderView*>(w)) {
        if (header->orientation() != Qt::Horizontal) return;
        const auto* table = qobject_cast<const QTableView*>(header->parentWidget());
        for (int i = 0; i < header->count() && table; ++i) {
            // What the header asks of its style for this section's text and font.
            QStyleOptionHeader opt;
            opt.initFrom(header);
            opt.text = table->model()->headerData(i, Qt::Horizontal).toString();
            const QVariant font = table->model()->headerData(i, Qt::Horizontal, Qt::FontRole);
            opt.fontMetrics = QFontMetrics(font.isValid() ? font.value<QFont>() : header->font());
            const QSize need = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), header);
            if (need.width() > header->sectionSize(i) || need.height() > header->height())
                problems << where + QString("header %1 needs %2 x %3, has %4 x %5")
                                        .arg(i + 1).arg(need.width()).arg(need.height())
                                        .arg(header->sectionSize(i)).arg(header->height());
        }
        return;
    }
    // Eliding is for a translation the layout cannot hold; a shipped one is
    // shown whole.
    const QString caption = qobject_cast<const QLabel*>(w)           ? static_cast<const QLabel*>(w)->text()
                            : qobject_cast<const QAbstractButton*>(w) ? static_cast<const QAbstractButton*>(w)->text()
                                                                       : QString();
    if (caption.endsWith(QChar(0x2026)) && w->toolTip().startsWith(caption.chopped(1)))
        problems << where + "elided to \"" + caption + "\"";
    const int need = room_needed(w);
    if (need == 0) return;
    if (need > w->width()) problems << where + QString("needs %1 px, has %2").arg(need).arg(w->width());
    const QWidget* parent = w->parentWidget();
    if (!parent || qobject_cast<const QTabWidget*>(parent)) return;
    const QRect text(w->x(), w->y(), std::min(need, w->width()), w->height());
    if (text.right() >= parent->width())
        problems << where + QString("reaches past the edge of %1").arg(name_of(parent));
    for (const QWidget* other : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other == w || !other->isVisibleTo(window)) continue;
        // A frame or panel around the control is its background, not a neighbour.
        if (other->geometry().contains(w->geometry())) continue;
        const auto* other_label = qobject_cast<const QLabel*>(other);
        const auto* label = qobject_cast<const QLabel*>(w);
        const bool clash = label && other_label && !other_label->text().isEmpty()
                               ? text_ink(label).intersects(text_ink(other_label))
                               : other->geometry().intersects(text);
        if (clash) problems << where + "runs under " + name_of(other);
    }
}

QStringList fit_problems(QWidget* window)
{
    QStringList problems;
    const auto visit = [&] {
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisibleTo(window)) check_control(window, w, problems);
    };
    visit();
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            visit();
        }
        tabs->setCurrentIndex(shown);
    }
    problems.removeDuplicates();
    return problems;
}

QStringList shipped_languages()
{
    QStringList names;
    for (const auto& entry : fs::directory_iterator(fs::path(ORCH_SOURCE_DIR) / "LANGUAGE"))
        if (entry.path().extension() == ".lng") names << QString::fromStdString(entry.path().stem().string());
    names.sort();
    return names;
}

} // namespace

class TstTextsFit : public QObject {
    Q_OBJECT

private slots:
    void every_window_fits_its_texts_data()
    {
        QTest::addColumn<QString>("language");
        const QStringList languages = shipped_languages();
        QVERIFY(languages.contains("Italiano"));
        for (const QString& language : languages) QTest::newRow(qPrintable(language)) << language;
    }
    void every_window_fits_its_texts()
    {
        QFETCH(QString, language);
        TempDir dir;
        fs::copy(fs::path(ORCH_SOURCE_DIR) / "LANGUAGE", dir / "LANGUAGE", fs::copy_options::recursive);
        AppState state;
        RecordingDialogs dialogs;
        NoVersionChecker no_check;
        ConfiguratorProgram program(state, dir.path(), dialogs, no_check, MakerSite{},
                                    [] { return std::vector<std::string>{"ttyUSB0"}; },
                                    [](const QString&, const QStringList&) { return true; });
        std::string name = language.toStdString();
        Load_Language(state.Lang_Table, name, state.Path_Language);
        QCOMPARE(QString::fromStdString(name), language);
        program.main_window().Change_Language(name);

        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QStringList problems;
        QWidget* main = &program.main_window();
        const ProgramWindows& w = program.windows();
        for (QWidget* window : std::initializer_list<QWidget*>{main, w.FNew_Project, w.FOpenConf, w.FAbout,
                                                               w.FSoftOptions, w.FParGen, w.FReceive_NMEA2000_Frame,
                                                               w.FTransmit_NMEA2000_Frame, w.FBootCAN, w.FDataMap}) {
            window->show();
            QCoreApplication::processEvents();
            problems << fit_problems(window);
            // What the program sets, whatever a window manager would do later:
            // the frame in the middle of the free area, or at its corner when
            // the window is larger (the offscreen screen is 800 x 800).
            const QRect frame = window->frameGeometry();
            const QPoint expected(screen.x() + std::max(0, (screen.width() - frame.width()) / 2),
                                  screen.y() + std::max(0, (screen.height() - frame.height()) / 2));
            if ((frame.topLeft() - expected).manhattanLength() > 2)
                problems << name_of(window) + QString(": not centred on the screen (frame %1,%2 %3x%4 in %5,%6 %7x%8)")
                                                  .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                                  .arg(screen.x()).arg(screen.y()).arg(screen.width()).arg(screen.height());
            window->hide();
        }
        // One line each: the test's own message would cut a long list short.
        for (const QString& problem : problems) qWarning("%s: %s", qPrintable(language), qPrintable(problem));
        QVERIFY2(problems.isEmpty(), qPrintable(QString("%1 problems in %2").arg(problems.size()).arg(language)));
    }
};

QTEST_MAIN(TstTextsFit)
#include "tst_texts_fit.moc"

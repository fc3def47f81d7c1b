/*
 * Holds widget helpers that adapt layout and window behaviour to the platform. One helper walks
 * the whole widget tree depth-first, adjusting push buttons and word-wrapping labels. Another
 * swaps two buttons, using FindLayoutHolding to search nested layouts for the one layout holding
 * both and falling back to exchanging their geometries. Windows are activated only where the
 * platform is not Wayland. High-DPI attributes are set only while no application object exists.
 */
#include "MVQtWidgetUtils.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QWidget>

namespace {
const int kWrappingLabelWidth = 400;

void FixChildren(QWidget* widget)
{
    for (QObject* child : widget->children()) {
        QWidget* w = qobject_cast<QWidget*>(child);
        if (!w)
            continue;
        if (QPushButton* button = qobject_cast<QPushButton*>(w)) {
            if (!button->isFlat())
                SetQtMacSizeFix(button);
        } else if (QLabel* label = qobject_cast<QLabel*>(w)) {
            if (label->wordWrap()) {
                // A larger minimum width already set is kept. The minimum height is the label's
                // heightForWidth at that width, and a non-positive answer leaves the height alone.
                const int width = qMax(label->minimumWidth(), kWrappingLabelWidth);
                label->setMinimumWidth(width);
                const int height = label->heightForWidth(width);
                if (height > 0)
                    label->setMinimumHeight(height);
            }
        }
        // The walk goes into every child widget, adjusted or not, so buttons and labels nested at
        // any depth are reached.
        FixChildren(w);
    }
}

QLayout* FindLayoutHolding(QLayout* layout, QWidget* w, int& index)
{
    if (!layout)
        return nullptr;
    // index is written only on a hit. It is the item's position within that layout, which
    // insertWidget and getItemPosition expect.
    const int found = layout->indexOf(w);
    if (found >= 0) {
        index = found;
        return layout;
    }
    // Widget and spacer items have no layout and are skipped, so only nested layouts are searched,
    // depth-first.
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* inner = layout->itemAt(i)->layout())
            if (QLayout* hit = FindLayoutHolding(inner, w, index))
                return hit;
    return nullptr;
}
}  // namespace

void FixButtonSizesForUnix(QWidget* widget)
{
    if (widget)
        FixChildren(widget);
}

void SetQtMacSizeFix(QWidget* button)
{
#if defined(Q_OS_MACOS)
    if (button)
        button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
#else
    (void)button;
#endif
}

void SwapQtOkCancelButtonsOnMac(QWidget* first, QWidget* second)
{
    if (!first || !second || first == second)
        return;
    QWidget* parent = first->parentWidget();
    if (parent && parent == second->parentWidget()) {
        int i1 = -1;
        int i2 = -1;
        QLayout* l1 = FindLayoutHolding(parent->layout(), first, i1);
        QLayout* l2 = FindLayoutHolding(parent->layout(), second, i2);
        if (l1 && l1 == l2) {
            if (QBoxLayout* box = qobject_cast<QBoxLayout*>(l1)) {
                const int lo = qMin(i1, i2);
                const int hi = qMax(i1, i2);
                QWidget* loWidget = lo == i1 ? first : second;
                QWidget* hiWidget = lo == i1 ? second : first;
                // Both widgets are removed before either is inserted. For items [A,B,C,D,E] with
                // the swap at 1 and 3: removing D and then B gives [A,C,E], inserting D at 1 gives
                // [A,D,C,E], and inserting B at 3 gives [A,D,C,B,E].
                box->removeWidget(hiWidget);
                box->removeWidget(loWidget);
                box->insertWidget(lo, hiWidget);
                box->insertWidget(hi, loWidget);
                return;
            }
            if (QGridLayout* grid = qobject_cast<QGridLayout*>(l1)) {
                int r1, c1, rs1, cs1, r2, c2, rs2, cs2;
                // The cells are read before removal, because removing an item changes the item
                // indexes.
                grid->getItemPosition(i1, &r1, &c1, &rs1, &cs1);
                grid->getItemPosition(i2, &r2, &c2, &rs2, &cs2);
                grid->removeWidget(first);
                grid->removeWidget(second);
                grid->addWidget(first, r2, c2, rs2, cs2);
                grid->addWidget(second, r1, c1, rs1, cs1);
                return;
            }
        }
    }
    // Widgets that are not in one shared box or grid layout exchange their geometries instead.
    const QRect g1 = first->geometry();
    first->setGeometry(second->geometry());
    second->setGeometry(g1);
}

bool MVQtPlatformAllowsActivation(const QString& platformName)
{
    // "wayland", and the variants of its plug-in ("wayland-egl", "wayland-xcomposite-glx", ...).
    return !platformName.startsWith(QLatin1String("wayland"), Qt::CaseInsensitive);
}

void MVQtActivateWindow(QWidget* window)
{
    if (!window)
        return;
    if (MVQtPlatformAllowsActivation(QGuiApplication::platformName()))
        window->activateWindow();
}

void MVQt_EnableHighDPI()
{
    // Qt reads these attributes when the application object is built, so setting them afterwards
    // would have no effect.
    if (QCoreApplication::instance() != nullptr)
        return;
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
}

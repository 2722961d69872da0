#include "velmaro/dashboard/dashboard_chart_view.h"

#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"
#include "ui_kit/theme/typography.h"

#include <QAbstractAxis>
#include <QChart>
#include <QLegend>

namespace velmaro {

DashboardChartView::DashboardChartView(QWidget *parent) : QChartView(parent) {
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("background: transparent"));
    QChart *c = chart();
    c->setBackgroundVisible(false);
    c->setPlotAreaBackgroundVisible(false);
    c->setMargins(QMargins(0, 0, 0, 0));
    c->setBackgroundRoundness(0);
    c->legend()->hide();
    c->setAnimationOptions(QChart::NoAnimation);
    connect(&uikit::Theme::instance(), &uikit::Theme::changed, this, &DashboardChartView::restyle);
}

void DashboardChartView::restyle() {
    const auto &pal = uikit::themeColors();
    QFont labels = uikit::font(uikit::TextStyle::caption);
    for (QAbstractAxis *axis : chart()->axes()) {
        axis->setLabelsFont(labels);
        axis->setLabelsColor(pal.mutedForeground);
        axis->setLinePenColor(pal.border);
        axis->setGridLineColor(uikit::withAlpha(pal.border, 0.8));
        axis->setMinorGridLineColor(pal.border);
        axis->setShadesVisible(false);
    }
    emit restyled();
}

void DashboardChartView::resizeEvent(QResizeEvent *e) {
    QChartView::resizeEvent(e);
    emit resized();
}

} // namespace velmaro

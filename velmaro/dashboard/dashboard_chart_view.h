#pragma once

#include <QChartView>

namespace velmaro {

// A chart drawn in the theme: transparent over its card, axes and labels in
// the theme's muted text and border colours, the kit's font; restyled at
// every change of theme. Series colours are their owner's (restyle()).
class DashboardChartView : public QChartView {
    Q_OBJECT
public:
    explicit DashboardChartView(QWidget *parent = nullptr);

    // Styles the chart's axes now (call once they are attached).
    void restyle();

signals:
    // After each restyle, so the owner recolours its series.
    void restyled();
    // The plot area has a new size.
    void resized();

protected:
    void resizeEvent(QResizeEvent *e) override;
};

} // namespace velmaro

#include "velmaro/dashboard/gender_pie_chart.h"

#include "ui_kit/controls/text.h"
#include "ui_kit/theme/theme.h"
#include "ui_kit/theme/typography.h"
#include "velmaro/dashboard/dashboard_chart_view.h"
#include "velmaro/frame/count_text.h"
#include "velmaro/frame/no_items_widget.h"
#include "velmaro/shared/users_list_provider.h"

#include <QFontMetrics>
#include <QPieSeries>
#include <QPieSlice>

namespace velmaro {

namespace {
// Slices smaller than this keep their label outside, on a leader line.
constexpr qreal kInsideShare = 0.2;

QColor textOn(const QColor &fill) {
    return fill.lightnessF() > 0.6 ? QColor(0x0f172a) : QColor(Qt::white);
}
} // namespace

GenderPieChart::GenderPieChart(UsersListProvider &users, QWidget *parent)
    : DashboardCard(QStringLiteral("Distribuzione genere"), parent), _users(users) {
    title()->setTextStyle(uikit::TextStyle::h3);
    connect(&_users, &UsersListProvider::changed, this, &GenderPieChart::_refresh);
    _refresh();
}

GenderPieChart::Counts GenderPieChart::count(const QList<std::shared_ptr<User>> &users) {
    Counts c;
    for (const auto &u : users) {
        if (u->gender == QStringLiteral("Maschio"))
            ++c.male;
        else if (u->gender == QStringLiteral("Femmina"))
            ++c.female;
    }
    return c;
}

QString GenderPieChart::sliceLabel(int count, const QString &gender) {
    return countText(count, QStringLiteral("utente "), QStringLiteral("utenti ")) + gender;
}

void GenderPieChart::_refresh() {
    _series = nullptr;
    _view = nullptr;
    if (_users.isLoading()) {
        showBusy();
        return;
    }
    const Counts c = count(_users.users());
    if (c.male + c.female == 0) {
        showContent(new NoItemsWidget(QStringLiteral("users"),
                                      QStringLiteral("Nessun dato disponibile"), true));
        return;
    }
    auto *view = new DashboardChartView;
    auto *series = new QPieSeries;
    // From the top, clockwise.
    series->setPieStartAngle(0);
    series->setPieEndAngle(360);
    series->setPieSize(0.8);
    // The name under the count, so a label fits in a slice of a narrow card.
    const auto twoLines = [](int n, const QString &gender) {
        QString label = sliceLabel(n, gender);
        return label.replace(label.lastIndexOf(u' '), 1, QStringLiteral("<br>"));
    };
    QPieSlice *male = series->append(twoLines(c.male, QStringLiteral("Maschio")), c.male);
    QPieSlice *female = series->append(twoLines(c.female, QStringLiteral("Femmina")), c.female);
    view->chart()->addSeries(series);
    const auto colour = [view, series, male, female] {
        const QFont f = uikit::font(uikit::TextStyle::small, QFont::Medium);
        const QFontMetrics metrics(f);
        const QRectF plot = view->chart()->plotArea();
        const qreal radius = series->pieSize() * std::min(plot.width(), plot.height()) / 2;
        const QColor primary = uikit::themeColors().primary;
        for (auto [slice, fill] : {std::pair{male, primary}, std::pair{female, femaleColor()}}) {
            slice->setColor(fill);
            slice->setBorderColor(uikit::themeColors().card);
            slice->setBorderWidth(2);
            slice->setLabelFont(f);
            slice->setLabelVisible(slice->value() > 0);
            // Inside when the text fits across the slice's middle, else outside on an arm.
            const QString widest = slice->label().section(QStringLiteral("<br>"), 0, 0);
            const bool inside = slice->percentage() >= kInsideShare &&
                                metrics.horizontalAdvance(widest) < radius * 0.8;
            slice->setLabelPosition(inside ? QPieSlice::LabelInsideHorizontal
                                           : QPieSlice::LabelOutside);
            slice->setLabelColor(inside ? textOn(fill) : uikit::themeColors().foreground);
            slice->setLabelArmLengthFactor(0.12);
        }
    };
    connect(view, &DashboardChartView::restyled, series, colour);
    connect(view, &DashboardChartView::resized, series, colour);
    view->restyle();
    _series = series;
    _view = view;
    showContent(view);
}

} // namespace velmaro

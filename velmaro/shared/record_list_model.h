#pragma once

#include <QAbstractListModel>
#include <QList>

#include <memory>

namespace velmaro {

// The records of a list in the order the local backend gave them, each one
// object shared with the row that shows it (its sheet edits it in place).
// The rows are drawn by the list's own tiles; the display text is the
// record's text form.
template <typename T> class RecordListModel : public QAbstractListModel {
public:
    explicit RecordListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    void setRecords(const QList<T> &records) {
        beginResetModel();
        _records.clear();
        _records.reserve(records.size());
        for (const T &r : records)
            _records.append(std::make_shared<T>(r));
        endResetModel();
    }
    const QList<std::shared_ptr<T>> &records() const { return _records; }
    const std::shared_ptr<T> &recordAt(int row) const { return _records.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : int(_records.size());
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        if (role != Qt::DisplayRole) return {};
        return _records.at(index.row())->toString();
    }

private:
    QList<std::shared_ptr<T>> _records;
};

} // namespace velmaro

#pragma once

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace velmaro {

// Value names of an enum, in declared order; the name is its wire form.
// Declare enums with VELMARO_ENUM so that the names come from the code itself.
template <typename E> struct EnumTraits;

namespace detail {
std::vector<std::string_view> splitEnumNames(std::string_view list);
}

#define VELMARO_ENUM(Name, ...)                                                                    \
    enum class Name { __VA_ARGS__ };                                                               \
    template <> struct EnumTraits<Name> {                                                          \
        static const std::vector<std::string_view> &names() {                                      \
            static const auto list = ::velmaro::detail::splitEnumNames(#__VA_ARGS__);              \
            return list;                                                                           \
        }                                                                                          \
    };

template <typename E> const std::vector<std::string_view> &enumNames() {
    return EnumTraits<E>::names();
}

template <typename E> std::vector<E> enumValues() {
    std::vector<E> out;
    for (size_t i = 0; i < enumNames<E>().size(); ++i)
        out.push_back(static_cast<E>(i));
    return out;
}

template <typename E> QString enumName(E value) {
    const auto n = enumNames<E>().at(static_cast<size_t>(value));
    return QString::fromLatin1(n.data(), qsizetype(n.size()));
}

template <typename E> std::optional<E> enumFromName(std::string_view name) {
    const auto &names = enumNames<E>();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

template <typename E> std::optional<E> enumFromName(const QString &name) {
    return enumFromName<E>(std::string_view(name.toStdString()));
}

// The value names joined by ", ", as the enum errors list them.
template <typename E> QString enumNameList() {
    QString out;
    for (const auto &n : enumNames<E>()) {
        if (!out.isEmpty()) out += QStringLiteral(", ");
        out += QString::fromLatin1(n.data(), qsizetype(n.size()));
    }
    return out;
}

} // namespace velmaro

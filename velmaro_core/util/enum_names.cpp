#include "velmaro_core/util/enum_names.h"

namespace velmaro::detail {

std::vector<std::string_view> splitEnumNames(std::string_view list) {
    std::vector<std::string_view> out;
    size_t pos = 0;
    while (pos <= list.size()) {
        size_t end = list.find(',', pos);
        if (end == std::string_view::npos) end = list.size();
        std::string_view item = list.substr(pos, end - pos);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\n'))
            item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\n'))
            item.remove_suffix(1);
        if (!item.empty()) out.push_back(item);
        pos = end + 1;
    }
    return out;
}

} // namespace velmaro::detail

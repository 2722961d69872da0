#pragma once

#include <QString>

namespace velmaro {

// Opens a folder or a file with what the system uses for it (the file browser
// for a folder). Screens take one so that tests answer in its place.
class PathOpener {
public:
    virtual ~PathOpener() = default;
    // Throws Exception when the system cannot open it.
    virtual void open(const QString &path) = 0;

    // The system's opener.
    static PathOpener &system();
};

} // namespace velmaro

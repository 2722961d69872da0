#pragma once

#include "velmaro/frame/camera.h"

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace velmaro {

class Clock;
class NewSaleProvider;
class OpenFileDialog;
class PathOpener;
class QuorraApiProvider;
class UsersListProvider;

// What the member sheet and its tabs work with: the program's own by default
// (program()), a test's otherwise.
struct UserSheetServices {
    // Opens the new-sale wizard at its cart over the window of the context and
    // resolves once it is closed.
    using SaleWizard = std::function<QCoro::Task<void>(QWidget *context)>;

    UsersListProvider *users = nullptr;
    const Clock *clock = nullptr;
    // The sending program behind "Nuovo Invio".
    QuorraApiProvider *quorra = nullptr;
    // The open-file dialog of the photo and the documents.
    OpenFileDialog *files = nullptr;
    // The camera of the photo (the first one listed at start when unset).
    CameraFactory camera = {};
    // Opens the member's folder of files.
    PathOpener *opener = nullptr;
    NewSaleProvider *newSale = nullptr;
    SaleWizard saleWizard = {};

    // The program's own.
    static UserSheetServices program();
    // Those set in `given`, and the program's own for the rest.
    static UserSheetServices program(UserSheetServices given);
};

} // namespace velmaro

#include "app/startup.h"

#include <QApplication>

#include "about/frm_about.h"
#include "app/state_file.h"
#include "browser/frm_main.h"
#include "picture/jpeg_decoder.h"
#include "resources/glyphs.h"
#include "slideshow/frm_slide.h"
#include "slideshow/frm_time.h"
#include "toolkit/application.h"
#include "toolkit/create_form.h"

namespace {

// The main window's save, shared by its destruction and a save asked for
// before shutdown.
std::function<void(TfrmMain&)> saveState;

}  // namespace

void StartUp(TPictureEngine& engine, TStartUpSite site) {
    ReadJPEGPixelFormatFromScreen();
    Application->Title = QStringLiteral("クインブリ");
    QApplication::setWindowIcon(AppIcon());
    TProgramSite mainSite{
        site.programFolder,
        [](TfrmMain& form) { RestoreState(form); },
        [](TfrmMain& form) {
            if (saveState)
                saveState(form);
        },
    };
    saveState = [writer = std::move(site.stateWriter)](TfrmMain& form) { SaveState(form, writer); };
    CreateForm(frmMain, engine, std::move(mainSite));
    CreateForm(frmAbout);
    CreateForm(frmSlide, frmMain->Strip);
    CreateForm(frmTime);
}

template <class T>
static void DestroyForm(T*& reference) {
    delete reference;
    reference = nullptr;
}

void ShutDown() {
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    // The slide show reads the main window's strip: it goes first (it would
    // find the strip empty otherwise, never freed memory).
    DestroyForm(frmTime);
    DestroyForm(frmSlide);
    DestroyForm(frmAbout);
    DestroyForm(frmMain);
    saveState = nullptr;
    if (Application) {
        Application->MainForm = nullptr;
        Application->OnException = nullptr;
    }
}

void SaveStateNow() {
    if (frmMain && saveState)
        Guard(frmMain, [] { saveState(*frmMain); });
}

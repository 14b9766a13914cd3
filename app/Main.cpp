// Program entry: one instance only, the three windows, the message loop.
#include <windows.h>

#include "app/ProfileStore.h"
#include "app/ProgramNames.h"
#include "app/U_Contador.h"
#include "app/U_Principal.h"
#include "app/U_about.h"
#include "app/WindowsList.h"
#include "app/resources/ResourceIds.h"
#include "ui/Application.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // A running instance is recognised by its window class and title; this one brings it to the
    // front and ends before creating anything.
    if (HWND running = ::FindWindowA(ui::kApplicationClass, app::kApplicationTitle)) {
        ::SetForegroundWindow(running);
        return 0;
    }
    ui::Application application(app::kApplicationTitle, MAINICON);
    application.ProcessMessages();

    app::SystemWindowsList windowsList;
    app::PrivateProfileStore settings(app::UserSettingsFile(app::kSettingsFileName));
    // The main window comes first because the about box needs its handle; the other two are
    // attached to it afterwards.
    auto& principal = application.CreateForm<app::TF_Principal>(windowsList, settings);
    auto& contador = application.CreateForm<app::TF_Contador>();
    auto& about = application.CreateForm<app::TF_About>(principal.Handle());
    principal.SetCounterWindow(&contador);
    principal.SetAboutBox(&about);
    application.onActivate = [&principal] { principal.ApplicationEvents1Activate(); };

    principal.Show();
    application.Run();
    // Done explicitly while windowsList and settings, which the main window was given, still
    // exist: as later locals they are destroyed before application.
    application.DestroyForms();
    return 0;
}

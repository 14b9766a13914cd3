// Program entry: one instance only, the three windows, the message loop.
#include <windows.h>

#include "app/ProfileStore.h"
#include "app/U_Contador.h"
#include "app/U_Principal.h"
#include "app/U_about.h"
#include "app/WindowsList.h"
#include "app/resources/ResourceIds.h"
#include "ui/Application.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (HWND running = ::FindWindowA("TApplication", "Lumigrab")) {
        ::SetForegroundWindow(running);
        return 0;
    }
    ui::Application application("Lumigrab", MAINICON);
    application.ProcessMessages();

    app::SystemWindowsList windowsList;
    app::PrivateProfileStore settings(app::UserSettingsFile(L"Lumigrab.ini"));
    auto& principal = application.CreateForm<app::TF_Principal>(windowsList, settings);
    auto& contador = application.CreateForm<app::TF_Contador>();
    auto& about = application.CreateForm<app::TF_About>(principal.Handle());
    principal.SetCounterWindow(&contador);
    principal.SetAboutBox(&about);
    application.onActivate = [&principal] { principal.ApplicationEvents1Activate(); };

    principal.Show();
    application.Run();
    application.DestroyForms();
    return 0;
}

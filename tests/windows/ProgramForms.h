#pragma once
// The program's three windows made in-process and wired as the program wires them,
// over a scripted window list and a settings file in memory. Errors the application
// would show are collected instead.
#include <string>
#include <vector>

#include "app/U_Contador.h"
#include "app/U_Principal.h"
#include "app/U_about.h"
#include "core/MemorySettingsStore.h"
#include "tests/windows/TestDoubles.h"
#include "ui/Application.h"

namespace wintest {

struct ProgramForms {
    explicit ProgramForms(const char* applicationName) : app(applicationName) {
        app.showError = [this](const std::string& message) { errors.push_back(message); };
        principal.SetAboutBox(&about);
        principal.SetCounterWindow(&counter);
    }
    // The forms' exit handler writes the settings, so it runs while they exist,
    // as the program's own entry does before its stores go.
    ~ProgramForms() { app.DestroyForms(); }

    // Declared before the application: its destructor must not outlive them.
    FakeWindowsList windows;
    core::MemorySettingsStore settings;
    ui::Application app;
    app::TF_Principal& principal = app.CreateForm<app::TF_Principal>(windows, settings);
    app::TF_Contador& counter = app.CreateForm<app::TF_Contador>();
    app::TF_About& about = app.CreateForm<app::TF_About>(principal.Handle());
    std::vector<std::string> errors;
};

}  // namespace wintest

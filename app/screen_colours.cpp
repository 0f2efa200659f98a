/*
 * Hands the screen's colour profile to the engine at start and again on each change that
 * TScreenProfile reports, repainting every widget when the engine takes it.
 */
#include "app/screen_colours.h"

#include <QApplication>
#include <QWidget>

#include "engine/picture_engine.h"
#include "toolkit/screen_profile.h"

TScreenColours::TScreenColours(TPictureEngine& engine) : engine_(engine) {
    // When the environment turns the profile off, screen_ stays null and Follow is never
    // connected.
    if (TurnedOff())
        return;
    screen_ = std::make_unique<TScreenProfile>();
    screen_->OnChange = [this] { Follow(); };
    engine_.SetScreenProfile(screen_->Bytes());
}

TScreenColours::~TScreenColours() = default;

bool TScreenColours::TurnedOff() {
    return qEnvironmentVariable("QUIMBLY_SCREEN_PROFILE").compare(QStringLiteral("off"), Qt::CaseInsensitive) == 0;
}

void TScreenColours::Follow() {
    if (!engine_.SetScreenProfile(screen_->Bytes()))
        return;
    // Every picture box finds its rendering made for the old colours and renders again.
    for (QWidget* widget : QApplication::allWidgets())
        widget->update();
}

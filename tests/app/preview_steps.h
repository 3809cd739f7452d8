// Steps the preview and export tests share: importing a fixture, and running the Preview command
// while a callback watches the animation. The callback runs at every tick of frameTimer, that is at
// the end of every frame step, after the timer has switched itself off and before the next frame
// is loaded; it may run commands (Stop, Export tiff, another Preview) inside the animation.
#pragma once

#include <functional>
#include <string>

#include "app_fixture.h"

namespace lentora::test {

std::string Data(const std::string& name);

// Imports a fixture through Import psd; a PSD outside tests/data (a copy) is given by full path.
void Import(AppFixture& fx, const std::string& file);

// Copies a fixture into the fixture's folder (so files written beside it stay out of the
// sources) and returns the copy's path.
std::string CopyFixture(AppFixture& fx, const std::string& file);

// Starts Preview with F9's menu item and returns when it returns. onTick(n) gets the tick number
// from 1; after maxTicks ticks Stop is clicked, so a broken stop never hangs the test.
void RunPreview(MainWindow& w, const std::function<void(int tick)>& onTick, int maxTicks = 100);

// Runs a preview and stops it at its first tick.
void PreviewAndStop(MainWindow& w);

}  // namespace lentora::test

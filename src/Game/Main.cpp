// The game program: runs the application, then opens the publisher's statistics page.
#include <memory>

#include "Core/Application.h"
#include "Core/Utilities.h"
#include "Game/Settings.h"
#include "Platform/Window.h"

int main()
{
    auto application = std::make_unique<CPApplication>();
    application->Run();
    application.reset();
    CPApplication::ShuttingDown = true;
    ShellOpen("", kStatisticsPageUrl, nullptr);
    Platform::Window::DestroyAll();
    return 0;
}

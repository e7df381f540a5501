// The game program: runs the application, then opens the publisher's statistics page.
#include "Core/Application.h"
#include "Core/Settings.h"
#include "Core/Utilities.h"

int main()
{
    auto* application = new CPApplication;
    application->Run();
    delete application;
    CPApplication::ShuttingDown = true;
    ShellOpen("", kStatisticsPageUrl, nullptr);
    Platform::Window::DestroyAll();
    return 0;
}

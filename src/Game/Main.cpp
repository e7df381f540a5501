// The game program: runs the application, then opens the publisher's statistics page when one is
// set.
#include <memory>

#include "Core/Application.h"
#include "Game/Settings.h"
#include "Game/StatisticsPage.h"
#include "Platform/Window.h"

int main()
{
    auto application = std::make_unique<CPApplication>();
    application->Run();
    application.reset();
    CPApplication::ShuttingDown = true;
    OpenStatisticsPage(kStatisticsPageUrl);
    Platform::Window::DestroyAll();
    return 0;
}

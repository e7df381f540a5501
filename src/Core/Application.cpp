#include "Core/Application.h"

CPApplication* CPApplication::Instance = nullptr;
bool CPApplication::Active = true;
bool CPApplication::ShuttingDown = false;

CPApplication::CPApplication() { Instance = this; }

CPApplication::~CPApplication()
{
    if (Instance == this)
        Instance = nullptr;
}

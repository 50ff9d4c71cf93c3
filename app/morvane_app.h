// The application object: runs the main dialog modally, then ends.
#pragma once

#include "framework/application.h"

class CMorvaneApp : public kestrava::Application {
public:
    CMorvaneApp();

protected:
    BOOL InitInstance() override;
};

extern CMorvaneApp theApp;

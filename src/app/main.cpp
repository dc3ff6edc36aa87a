#include "app/cdt_cfg_app.h"

int main(int argc, char** argv)
{
    vexa::CDTCfgApp app;
    return app.InitInstance(argc, argv);
}

#include "viewer/app/panelscope.h"

int main(int argc, char** argv)
{
    return panelscope_main(argc, argv);
}

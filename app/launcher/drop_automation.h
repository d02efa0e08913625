#pragma once

#include <QString>

class LauncherGrid;
class PageTurner;
class TileDragController;

// "--simulate-drop": one tile of a page dropped at another slot of it, by
// slot or through the hover of a pointer across that slot (the option's text
// is read by LaunchOptions::parseDropSimulation), with the "[drop] sim" log
// lines that tell where it landed.
class DropAutomation
{
public:
    DropAutomation(const LauncherGrid &grid, PageTurner &turner, TileDragController &tileDrag);

    void run(const QString &spec);

private:
    const LauncherGrid &m_grid;
    PageTurner &m_turner;
    TileDragController &m_tileDrag;
};

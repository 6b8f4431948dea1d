#pragma once
#include <string>

/** Something that writes a file the user can drag from the plug-in window into the host. */
class NXFileExporter
{
public:
    virtual ~NXFileExporter() = default;

    /** Writes the export file; returns its full path, or an empty string when there is nothing to export. */
    virtual std::string generateFile() = 0;
};

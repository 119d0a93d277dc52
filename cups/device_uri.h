// The backend's device URIs: quenda:/dev/ttyS0?baud=9600&model=thermal,
// quenda:/dev/parport0?model=dot-matrix.
#ifndef QUENDA_CUPS_DEVICE_URI_H
#define QUENDA_CUPS_DEVICE_URI_H

#include <optional>
#include <string>
#include <string_view>

namespace quenda::cups {

enum class Link { serial, parallel };

struct DeviceUri {
    std::string device;  // the port's device name, as the library opens it
    Link link = Link::serial;
    unsigned baud = 9600;  // serial only
    int model = 0;         // 0 thermal, 1 dot matrix (ConfigPrinterModel)
};

// The URI's parts, or nothing with *why set to a sentence for the job's log.
std::optional<DeviceUri> parse_device_uri(std::string_view uri, std::string* why);

// The URI that names `device` with the default settings, as discovery lists it.
std::string device_uri_for(std::string_view device);

}  // namespace quenda::cups

#endif

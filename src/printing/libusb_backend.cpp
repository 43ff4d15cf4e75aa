/*
 * Finds USB printers through libusb and sends them data, choosing devices by what their interfaces
 * offer rather than by a list of models. printers() and open() both ask findInterface for the
 * interface and endpoint, and open() hands them with the device handle to a LibusbHandle. On that
 * handle claim() comes before bulkOut(), and release() or the destructor gives the interface back.
 * Separately, lpNodeFor looks in sysfs for the kernel's own printer node with the same ids.
 */
#include "printing/usb_backend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libusb.h>

namespace {

constexpr int printerClass = LIBUSB_CLASS_PRINTER;

struct PrinterInterface {
    int number = -1;
    unsigned char endpoint = 0;
};

// The first printer-class interface with a bulk OUT endpoint.
PrinterInterface findInterface(libusb_device* dev) {
    PrinterInterface found;
    libusb_config_descriptor* config = nullptr;
    // Fails for a device that is not configured, which then counts as no printer.
    if (libusb_get_active_config_descriptor(dev, &config) != 0 || !config) return found;
    for (int i = 0; i < config->bNumInterfaces && found.number < 0; ++i) {
        const libusb_interface& itf = config->interface[i];
        for (int a = 0; a < itf.num_altsetting && found.number < 0; ++a) {
            const libusb_interface_descriptor& alt = itf.altsetting[a];
            if (alt.bInterfaceClass != printerClass) continue;
            for (int e = 0; e < alt.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& ep = alt.endpoint[e];
                // The low two bits of the attributes are the transfer type; the top bit of the
                // address is set for IN, so 0x01 is taken and 0x81 is not.
                if ((ep.bmAttributes & 0x03) == LIBUSB_TRANSFER_TYPE_BULK && !(ep.bEndpointAddress & LIBUSB_ENDPOINT_IN)) {
                    found.number = alt.bInterfaceNumber;
                    found.endpoint = ep.bEndpointAddress;
                    break;
                }
            }
        }
    }
    libusb_free_config_descriptor(config);
    return found;
}

// Owns h_: the interface is released before the handle is closed. It must be destroyed before the
// backend, whose destructor ends the libusb context.
class LibusbHandle : public UsbPrinterHandle {
public:
    LibusbHandle(libusb_device_handle* h, PrinterInterface itf) : h_(h), itf_(itf) {}
    ~LibusbHandle() override {
        if (claimed_) release();
        libusb_close(h_);
    }
    bool claim() override {
        // Set before the claim, which would otherwise fail as busy while the kernel's driver holds
        // the interface.
        libusb_set_auto_detach_kernel_driver(h_, 1);
        claimed_ = libusb_claim_interface(h_, itf_.number) == 0;
        return claimed_;
    }
    // Gives the bytes sent, possibly fewer than asked, -2 on a timeout and -1 on other errors. A
    // timeoutMs of 0 waits without limit.
    int bulkOut(const QByteArray& data, int timeoutMs) override {
        int sent = 0;
        const int rc = libusb_bulk_transfer(h_, itf_.endpoint, reinterpret_cast<unsigned char*>(const_cast<char*>(data.constData())),
                                            int(data.size()), &sent, unsigned(timeoutMs));
        if (rc == LIBUSB_ERROR_TIMEOUT) return -2;
        if (rc != 0) return -1;
        return sent;
    }
    void release() override {
        if (!claimed_) return;
        libusb_release_interface(h_, itf_.number);  // auto-detach gives usblp its interface back
        claimed_ = false;
    }

private:
    libusb_device_handle* h_;
    PrinterInterface itf_;
    bool claimed_ = false;
};

class LibusbBackend : public UsbBackend {
public:
    LibusbBackend() {
        // Without a context printers() gives an empty list and open() null.
        if (libusb_init(&ctx_) != 0) ctx_ = nullptr;
    }
    ~LibusbBackend() override {
        if (ctx_) libusb_exit(ctx_);
    }

    QList<Device> printers() override {
        QList<Device> out;
        if (!ctx_) return out;
        libusb_device** list = nullptr;
        const ssize_t n = libusb_get_device_list(ctx_, &list);
        for (ssize_t i = 0; i < n; ++i) {
            libusb_device* dev = list[i];
            if (findInterface(dev).number < 0) continue;
            libusb_device_descriptor desc{};
            if (libusb_get_device_descriptor(dev, &desc) != 0) continue;
            Device d{desc.idVendor, desc.idProduct, {}};
            libusb_device_handle* h = nullptr;
            // The name is optional: a device that has none or cannot be opened is listed with an
            // empty product.
            if (desc.iProduct && libusb_open(dev, &h) == 0) {
                unsigned char text[256] = {};
                if (libusb_get_string_descriptor_ascii(h, desc.iProduct, text, sizeof text) > 0)
                    d.product = QString::fromLatin1(reinterpret_cast<const char*>(text)).trimmed();
                libusb_close(h);
            }
            out.append(d);
        }
        if (list) libusb_free_device_list(list, 1);
        return out;
    }

    std::unique_ptr<UsbPrinterHandle> open(quint16 vendorId, quint16 productId) override {
        if (!ctx_) return nullptr;
        libusb_device** list = nullptr;
        const ssize_t n = libusb_get_device_list(ctx_, &list);
        std::unique_ptr<UsbPrinterHandle> out;
        for (ssize_t i = 0; i < n && !out; ++i) {
            libusb_device_descriptor desc{};
            if (libusb_get_device_descriptor(list[i], &desc) != 0) continue;
            if (desc.idVendor != vendorId || desc.idProduct != productId) continue;
            const PrinterInterface itf = findInterface(list[i]);
            libusb_device_handle* h = nullptr;
            // Of two printers with the same ids the first that opens is taken.
            if (itf.number < 0 || libusb_open(list[i], &h) != 0) continue;
            out = std::make_unique<LibusbHandle>(h, itf);
        }
        // Drops the list's references; an opened handle keeps its own, so its device stays valid.
        if (list) libusb_free_device_list(list, 1);
        return out;
    }

private:
    libusb_context* ctx_ = nullptr;
};

QString readTrimmed(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readAll()).trimmed().toLower();
}

}  // namespace

namespace UsbBackends {

std::shared_ptr<UsbBackend> makeLibusb() { return std::make_shared<LibusbBackend>(); }

QString lpNodeFor(quint16 vendorId, quint16 productId, const QString& sysRoot, const QString& devRoot) {
    // Four digits, zero-filled and lower case, as sysfs writes them: 0x12a is compared as "012a".
    const QString vid = QStringLiteral("%1").arg(vendorId, 4, 16, QLatin1Char('0'));
    const QString pid = QStringLiteral("%1").arg(productId, 4, 16, QLatin1Char('0'));
    const QDir classDir(sysRoot + QStringLiteral("/class/usbmisc"));
    for (const QString& node : classDir.entryList({QStringLiteral("lp*")}, QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        // device is the interface; its parent folder is the USB device with the ids.
        const QString itf = QFileInfo(classDir.filePath(node) + QStringLiteral("/device")).canonicalFilePath();
        if (itf.isEmpty()) continue;
        // Needs the resolved path: the parent of the link itself would be the node's folder in the
        // class directory.
        const QString usbDevice = QFileInfo(itf).path();
        if (readTrimmed(usbDevice + QStringLiteral("/idVendor")) == vid &&
            readTrimmed(usbDevice + QStringLiteral("/idProduct")) == pid)
            return devRoot + QLatin1Char('/') + node;
    }
    return {};
}

}  // namespace UsbBackends

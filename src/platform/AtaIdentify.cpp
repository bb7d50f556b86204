// IDENTIFY through the ATA driver's copy first (no command reaches the drive and no raw-I/O right is
// needed), then through an ATA PASS-THROUGH (16) sent with SG_IO.
#include "AtaIdentify.h"

#include <linux/hdreg.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>

#include <algorithm>

namespace Ata {
namespace {

constexpr unsigned kSgTimeoutMs = 2000;

bool holdsData(const QByteArray& data) {
    return data.size() == kIdentifySize && data.count('\0') < kIdentifySize;
}

} // namespace

void swapTextWords(char* identify) {
    for (auto [first, last] :
         {std::pair{kWordSerialFirst, kWordSerialLast}, std::pair{kWordRevisionFirst, kWordModelLast}})
        for (int w = first; w <= last; ++w)
            std::swap(identify[w * 2], identify[w * 2 + 1]);
}

std::optional<QByteArray> scsiDataIn(int fd, const unsigned char* cdb, int cdbLength, int length) {
    QByteArray data(length, '\0');
    unsigned char sense[32] = {};
    sg_io_hdr_t io{};
    io.interface_id = 'S';
    io.dxfer_direction = SG_DXFER_FROM_DEV;
    io.cmd_len = static_cast<unsigned char>(cdbLength);
    io.cmdp = const_cast<unsigned char*>(cdb);
    io.dxfer_len = static_cast<unsigned>(length);
    io.dxferp = data.data();
    io.mx_sb_len = sizeof sense;
    io.sbp = sense;
    io.timeout = kSgTimeoutMs;
    if (::ioctl(fd, SG_IO, &io) != 0 || (io.info & SG_INFO_OK_MASK) != SG_INFO_OK)
        return std::nullopt;
    data.truncate(length - io.resid);
    return data;
}

std::optional<QByteArray> identify(int fd) {
    // The ATA driver hands out its texts in reading order: swapped back to the drive's own form.
    QByteArray data(kIdentifySize, '\0');
    if (::ioctl(fd, HDIO_GET_IDENTITY, data.data()) == 0 && holdsData(data)) {
        swapTextWords(data.data());
        return data;
    }
    // ATA PASS-THROUGH (16): PIO data-in, transfer length in the sector count, one block (SAT-4, 12.2.2).
    const unsigned char cdb[16] = {0x85, 4 << 1, 0x0E, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, kDriveHeadMaster, kIdentifyDevice,
                                   0};
    if (auto raw = scsiDataIn(fd, cdb, sizeof cdb, kIdentifySize); raw && holdsData(*raw))
        return raw;
    return std::nullopt;
}

} // namespace Ata

// The rows of one channel of a PSD layer, read from the file a band at a time: raw rows as they
// stand, PackBits rows decoded as one stream (a run may carry on into the next row; decoding
// ends after Width x Height bytes or when the packed bytes are used up, and bytes the channel
// does not hold read as 0). Only a small buffer per channel is held, never the whole channel.
// Rows before the first one wanted are passed over without being stored (raw rows are not even
// read), and no row after the last one asked for is read. The rows are read by position
// (FileReader::ReadAt), so the channels of several layers may be read from one open file on
// several threads at once.
#pragma once

#include <cstdint>
#include <vector>

#include "document/psd_structure.h"
#include "platform/binary_io.h"
#include "platform/bitmap.h"
#include "platform/packbits.h"

namespace lentora {

// A channel's read buffer and row, kept by the caller from channel to channel so that reading a
// layer asks for no fresh memory; the read buffer's pages come from the picture pool, so the next
// import takes them over too.
struct ChannelBuffers {
  ScratchBytes read;
  std::vector<uint8_t> row;
};

class ChannelRows {
 public:
  // ch must have been checked by ReadPsdStructure; width x height is the layer's size. The first
  // row given is row firstRow. The buffers are used until the object is gone.
  ChannelRows(const FileReader& in, const PsdChannel& ch, int width, int height, int firstRow,
              ChannelBuffers& buffers);

  // The next row, top to bottom: width bytes, valid until the next call.
  const uint8_t* Next();
  // The next row into dst (width bytes).
  void NextInto(uint8_t* dst);

 private:
  bool Refill();
  // n bytes of the stream into dst, or passed over when dst is null.
  void Decode(uint8_t* dst, uint64_t n);

  const FileReader& in_;
  size_t width_;
  bool packed_;
  uint64_t next_;              // file position of the next unread data byte
  uint64_t end_;               // end of the channel's data
  uint8_t* buffer_;            // the read buffer
  size_t bufferSize_;          // and the bytes of it used
  size_t pos_ = 0, have_ = 0;  // raw: bytes used and held in the buffer; packed: the same
  std::vector<uint8_t>& row_;  // a decoded row (packed)
  PackBitsDecoder decoder_;
};

}  // namespace lentora

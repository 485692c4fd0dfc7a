// The decoding both JPEG loaders share, and the loader over memory.
#include <csetjmp>
#include <cstring>
#include <new>

// jpeglib.h needs FILE and size_t declared before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include "JpegDecode.h"
#include "JpegLoader.h"

namespace {

// libjpeg hands the error manager back to its hooks as jpeg_error_mgr*, so the
// standard part must come first.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    jmp_buf recovery;
    char message[JMSG_LENGTH_MAX];  // the last message; nothing displays it
};

JpegErrorManager* ErrorManagerOf(j_common_ptr cinfo) {
    return reinterpret_cast<JpegErrorManager*>(cinfo->err);
}

void SetMessage(j_common_ptr cinfo, const char* text) {
    JpegErrorManager* err = ErrorManagerOf(cinfo);
    snprintf(err->message, sizeof err->message, "%s", text);
}

// Replaces libjpeg's exit(): back to the recovery point of the decode.
[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
    JpegErrorManager* err = ErrorManagerOf(cinfo);
    err->pub.format_message(cinfo, err->message);
    longjmp(err->recovery, 1);
}

// Warnings are counted by libjpeg and refuse the picture afterwards; they are
// kept off stderr because a failed picture is reported by its result alone.
void JpegOutputMessage(j_common_ptr cinfo) {
    JpegErrorManager* err = ErrorManagerOf(cinfo);
    err->pub.format_message(cinfo, err->message);
}

[[noreturn]] void Refuse(j_decompress_ptr cinfo, const char* text) {
    SetMessage(reinterpret_cast<j_common_ptr>(cinfo), text);
    longjmp(ErrorManagerOf(reinterpret_cast<j_common_ptr>(cinfo))->recovery, 1);
}

// A source over one buffer handed over whole. Running dry yields an EOI
// marker, so a cut-off picture ends instead of waiting for more data.
struct JpegMemorySource {
    jpeg_source_mgr pub;
    const uint8_t* data;
    size_t length;
    JOCTET eoi[2];
};

void InitMemorySource(j_decompress_ptr) {}

void TermMemorySource(j_decompress_ptr) {}

boolean FillMemoryInputBuffer(j_decompress_ptr cinfo) {
    JpegMemorySource* src = reinterpret_cast<JpegMemorySource*>(cinfo->src);
    src->pub.next_input_byte = src->eoi;
    src->pub.bytes_in_buffer = sizeof src->eoi;
    return TRUE;
}

void SkipMemoryInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) {
        return;
    }
    jpeg_source_mgr* src = cinfo->src;
    size_t skip = static_cast<unsigned long>(count);
    if (skip > src->bytes_in_buffer) {
        skip = src->bytes_in_buffer;  // the next fill supplies the EOI
    }
    src->next_input_byte += skip;
    src->bytes_in_buffer -= skip;
}

void SetJpegMemorySource(j_decompress_ptr cinfo, const void* source, size_t length) {
    const uint8_t* data = static_cast<const uint8_t*>(source);
    if (cinfo->src == nullptr) {
        cinfo->src = static_cast<jpeg_source_mgr*>(cinfo->mem->alloc_small(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegMemorySource)));
    }
    JpegMemorySource* src = reinterpret_cast<JpegMemorySource*>(cinfo->src);
    src->pub.init_source = InitMemorySource;
    src->pub.fill_input_buffer = FillMemoryInputBuffer;
    src->pub.skip_input_data = SkipMemoryInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = TermMemorySource;
    src->data = data;
    src->length = length;
    src->eoi[0] = 0xFF;
    src->eoi[1] = JPEG_EOI;
    src->pub.next_input_byte = data;
    src->pub.bytes_in_buffer = length;
}

void CheckFormat(j_decompress_ptr cinfo, const JpegInput& input) {
    if (cinfo->num_components != 3) {
        Refuse(cinfo, "Number of components should be 3.");
    }
    if (cinfo->jpeg_color_space != JCS_YCbCr) {
        Refuse(cinfo, "Onlt Y/Cb/Cr(YUV) color space is supported.");
    }
    if (cinfo->data_precision != 8) {
        Refuse(cinfo, "Onlt 8-bit presicion is allowed.");
    }
    if (cinfo->progressive_mode) {
        Refuse(cinfo, "Progressive mode is not supported.");
    }
    if (cinfo->arith_code) {
        Refuse(cinfo, "Arithmetic coding is not supported.");
    }
    // Checked before anything is sized from the header.
    if (cinfo->image_width > static_cast<JDIMENSION>(kMaxJpegSide) ||
        cinfo->image_height > static_cast<JDIMENSION>(kMaxJpegSide)) {
        Refuse(cinfo, "Image is too large.");
    }
    if (input.exactWidth > 0 && input.exactHeight > 0 &&
        (cinfo->image_width != static_cast<JDIMENSION>(input.exactWidth) ||
         cinfo->image_height != static_cast<JDIMENSION>(input.exactHeight))) {
        Refuse(cinfo, "Image is not of the required size.");
    }
    // A Huffman-coded block needs a DC code and an end-of-block code of at
    // least one bit each: a header claiming more blocks than the input could
    // code would only have its buffers allocated to be refused afterwards.
    uint64_t blocks = 0;
    for (int i = 0; i < cinfo->num_components; ++i) {
        blocks += static_cast<uint64_t>(cinfo->comp_info[i].width_in_blocks) *
                  cinfo->comp_info[i].height_in_blocks;
    }
    if (blocks > static_cast<uint64_t>(input.length) * 4) {
        Refuse(cinfo, "Image data ended early.");
    }
}

}  // namespace

// Nothing with a destructor may live in this frame: errors leave it by longjmp.
uint8_t* DecodeJpeg(const JpegInput& input, int32_t padRows, int32_t& width, int32_t& height) {
    jpeg_decompress_struct cinfo;
    memset(&cinfo, 0, sizeof cinfo);  // a failed create leaves nothing to destroy
    JpegErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegErrorExit;
    err.pub.output_message = JpegOutputMessage;
    err.message[0] = '\0';
    uint8_t* volatile rows = nullptr;
    if (setjmp(err.recovery) != 0) {
        jpeg_destroy_decompress(&cinfo);
        delete[] rows;
        return nullptr;
    }

    jpeg_create_decompress(&cinfo);
    input.setSource(&cinfo, input.source, input.length);
    jpeg_read_header(&cinfo, TRUE);
    CheckFormat(&cinfo, input);

    cinfo.dct_method = JDCT_IFAST;
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    snprintf(err.message, sizeof err.message, "Sampling factor: %d:%d:%d",
             cinfo.comp_info[0].h_samp_factor, cinfo.comp_info[1].h_samp_factor,
             cinfo.comp_info[2].h_samp_factor);

    size_t rowBytes = static_cast<size_t>(cinfo.output_width) * cinfo.output_components;
    if (padRows != 0) {
        rowBytes = (rowBytes + 3) & ~static_cast<size_t>(3);
    }
    rows = new (std::nothrow) uint8_t[rowBytes * cinfo.output_height]();
    if (rows == nullptr) {
        Refuse(&cinfo, "Not enough memory to show the image.");
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rows + static_cast<size_t>(cinfo.output_scanline) * rowBytes;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
            Refuse(&cinfo, "Image data ended early.");  // a source that suspends
        }
    }
    jpeg_finish_decompress(&cinfo);

    long warnings = err.pub.num_warnings;
    int32_t decodedWidth = static_cast<int32_t>(cinfo.output_width);
    int32_t decodedHeight = static_cast<int32_t>(cinfo.output_height);
    jpeg_destroy_decompress(&cinfo);
    if (warnings != 0) {
        delete[] rows;
        return nullptr;
    }
    width = decodedWidth;
    height = decodedHeight;
    return rows;
}

std::unique_ptr<uint8_t[]> LoadJpegFromMemory(const uint8_t* data, size_t length, int32_t padRows,
                                              int32_t& width, int32_t& height, int32_t exactWidth,
                                              int32_t exactHeight) {
    width = 0;
    height = 0;
    if (data == nullptr) {
        return nullptr;
    }
    JpegInput input = {SetJpegMemorySource, data, length, exactWidth, exactHeight};
    return std::unique_ptr<uint8_t[]>(DecodeJpeg(input, padRows, width, height));
}

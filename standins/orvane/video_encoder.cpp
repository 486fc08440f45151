// A video export's encoder thread: it takes the drawn frames in turn from the
// queue, encodes the picture with VP8 and the frame's share of the piece's
// own decoded sound with Vorbis (the sound is never re-recorded), and muxes
// both into the WebM file with libwebm. VP8 and Vorbis because WebM's
// players all take them: VP8 encodes several times faster than VP9 at the
// same quality setting, and Vorbis takes the piece at its own rate, where
// Opus would need the sound resampled to 48 kHz first.
#include "engine_state.h"
#include <errno.h>
#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vorbis/vorbisenc.h>
#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>
#include "mkvmuxer/mkvmuxer.h"

// VP8 in constrained-quality mode at this quantizer level (0 best, 63
// worst). The visual is glowing squares over black: at 10 and above the dark
// fringes of the glow show steps of 16 x 16 blocks in the frames between key
// frames; at 4 they are smooth, and a three-minute piece at 1280 x 720 takes
// about 80 MB.
const int VIDEO_QUALITY_LEVEL = 4;
// The most the video may take, in kbit/s, at 1280 x 720 and 30 frames a
// second (scaled by pixels and frames for other sizes): with the sound, a
// three-minute piece stays below 200 MB whatever the picture.
const unsigned VIDEO_RATE_CAP_KBPS = 8000;
// A key frame at least this often, so that players seek quickly.
const int VIDEO_KEY_FRAME_SECONDS = 4;
// libvpx's speed setting in its good-quality mode (0 slowest, 16 fastest);
// fixed, so that the output never depends on how fast the machine is.
const int VIDEO_ENCODER_SPEED = 4;
// Encoder threads at most (one per core).
const int VIDEO_ENCODER_THREADS = 8;
// Vorbis variable-rate quality (-0.1 .. 1): about 160 kbit/s for stereo at
// 44.1 kHz, beyond what ears tell from the piece.
const float SOUND_QUALITY = 0.5f;
// Encoded packets waiting for the other stream's to be written in time
// order: the sound's run a few of its blocks behind the pictures.
const int PENDING_PACKETS = 256;
const uint64_t NS_PER_SECOND = 1000000000ull;

struct Packet {
    uint8_t *data;
    uint32_t size;
    uint64_t ns;        // start time
    uint64_t discardNs; // sound to drop at the end of the packet (the piece's end)
    int key;
};

struct PacketQueue {
    Packet items[PENDING_PACKETS];
    int head, count;
};

// libwebm writes through this interface; over a Win32 handle a failed write
// keeps the system's reason (a full disk), and files past 2 GB keep their
// positions, which the C library's 32-bit ftell would not.
struct FileWriter : mkvmuxer::IMkvWriter {
    HANDLE file;
    DWORD error; // the first failed write's, 0 while all went well
    mkvmuxer::int32 Write(const void *buffer, mkvmuxer::uint32 length) override
    {
        const char *at = (const char *)buffer;
        while (!error && length > 0) {
            // a disk that fills up takes part of a write first; the next
            // part tells why
            DWORD written = 0;
            if (!WriteFile(file, at, length, &written, 0))
                error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
            else if (written == 0)
                error = ERROR_WRITE_FAULT;
            at += written;
            length -= written;
        }
        return error ? -1 : 0;
    }
    mkvmuxer::int64 Position() const override
    {
        LARGE_INTEGER zero = {}, at = {};
        return SetFilePointerEx(file, zero, &at, FILE_CURRENT) ? at.QuadPart : -1;
    }
    mkvmuxer::int32 Position(mkvmuxer::int64 position) override
    {
        LARGE_INTEGER to;
        to.QuadPart = position;
        return SetFilePointerEx(file, to, 0, FILE_BEGIN) ? 0 : -1;
    }
    bool Seekable() const override { return true; }
    void ElementStartNotify(mkvmuxer::uint64, mkvmuxer::int64) override {}
};

// The encoder thread's own state, for the life of the thread.
struct Encoder {
    VideoJob *job;
    FileWriter writer;
    mkvmuxer::Segment *segment;
    uint64_t videoTrack, soundTrack;
    vpx_codec_ctx_t codec;
    int codecOpen;
    vpx_image_t *image;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    int vorbisOpen;
    int64_t lastGranule;      // the sound frames decoded once the last packet is
    long lastBlockSize;       // and that packet's block size, 0 before the first
    uint64_t soundFrontierNs; // every sound packet still to come starts here or later
    uint64_t videoFrontierNs; // every picture still to come starts here or later
    PacketQueue video, sound;
    int fullQueue; // a queue overflowed
};

static int Push(Encoder *e, PacketQueue *q, const void *data, size_t size, uint64_t ns, uint64_t discardNs,
                int key)
{
    if (q->count == PENDING_PACKETS) {
        e->fullQueue = 1;
        return 0;
    }
    Packet *p = &q->items[(q->head + q->count) % PENDING_PACKETS];
    p->data = (uint8_t *)malloc(size ? size : 1);
    if (!p->data) return 0;
    memcpy(p->data, data, size);
    p->size = (uint32_t)size;
    p->ns = ns;
    p->discardNs = discardNs;
    p->key = key;
    ++q->count;
    return 1;
}

static Packet *Head(PacketQueue *q)
{
    return q->count ? &q->items[q->head] : 0;
}

static void Pop(PacketQueue *q)
{
    free(q->items[q->head].data);
    q->head = (q->head + 1) % PENDING_PACKETS;
    --q->count;
}

// Writes what can be written in time order: a packet goes out once no packet
// of the other stream can still come before it (everything, when flushing).
static int WritePackets(Encoder *e, int flushing)
{
    for (;;) {
        Packet *v = Head(&e->video), *s = Head(&e->sound);
        int video;
        if (v && s)
            video = v->ns <= s->ns;
        else if (v && (flushing || v->ns <= e->soundFrontierNs))
            video = 1;
        else if (s && (flushing || s->ns <= e->videoFrontierNs))
            video = 0;
        else
            return 1;
        int ok;
        if (video) {
            ok = e->segment->AddFrame(v->data, v->size, e->videoTrack, v->ns, v->key != 0);
            Pop(&e->video);
        } else {
            ok = s->discardNs ? e->segment->AddFrameWithDiscardPadding(
                                    s->data, s->size, (int64_t)s->discardNs, e->soundTrack, s->ns, true)
                              : e->segment->AddFrame(s->data, s->size, e->soundTrack, s->ns, true);
            Pop(&e->sound);
        }
        if (!ok) return 0;
    }
}

static unsigned RateCapKbps(const VideoJob *job)
{
    uint64_t cap = (uint64_t)VIDEO_RATE_CAP_KBPS * job->width * job->height * job->fps /
                   ((uint64_t)VIDEO_DEFAULT_WIDTH * VIDEO_DEFAULT_HEIGHT * VIDEO_DEFAULT_FPS);
    return cap > 0 ? (unsigned)cap : 1;
}

static int OpenVideo(Encoder *e)
{
    VideoJob *job = e->job;
    vpx_codec_enc_cfg_t cfg;
    if (vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &cfg, 0) != VPX_CODEC_OK) return 0;
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    cfg.g_w = (unsigned)job->width;
    cfg.g_h = (unsigned)job->height;
    cfg.g_timebase.num = 1;
    cfg.g_timebase.den = job->fps;
    cfg.g_threads = system.dwNumberOfProcessors < (DWORD)VIDEO_ENCODER_THREADS ? system.dwNumberOfProcessors
                                                                               : VIDEO_ENCODER_THREADS;
    cfg.g_pass = VPX_RC_ONE_PASS;
    // no look-ahead: each frame gives one visible packet at once, in order
    // (no hidden alternate reference frames, which WebM blocks cannot carry)
    cfg.g_lag_in_frames = 0;
    cfg.rc_end_usage = VPX_CQ;
    cfg.rc_target_bitrate = RateCapKbps(job);
    cfg.rc_min_quantizer = 0;
    cfg.rc_max_quantizer = 63;
    // every drawn frame is kept: the frame count is the drawing's
    cfg.rc_dropframe_thresh = 0;
    cfg.rc_resize_allowed = 0;
    cfg.kf_mode = VPX_KF_AUTO;
    cfg.kf_max_dist = (unsigned)(VIDEO_KEY_FRAME_SECONDS * job->fps);
    if (vpx_codec_enc_init(&e->codec, vpx_codec_vp8_cx(), &cfg, 0) != VPX_CODEC_OK) return 0;
    e->codecOpen = 1;
    vpx_codec_control(&e->codec, VP8E_SET_CQ_LEVEL, VIDEO_QUALITY_LEVEL);
    vpx_codec_control(&e->codec, VP8E_SET_CPUUSED, VIDEO_ENCODER_SPEED);
    vpx_codec_control(&e->codec, VP8E_SET_ENABLEAUTOALTREF, 0);
    // players decode the rows of four partitions on several cores
    vpx_codec_control(&e->codec, VP8E_SET_TOKEN_PARTITIONS, (int)VP8_FOUR_TOKENPARTITION);
    e->image = vpx_img_alloc(0, VPX_IMG_FMT_I420, (unsigned)job->width, (unsigned)job->height, 32);
    return e->image != 0;
}

static int OpenSound(Encoder *e)
{
    VideoJob *job = e->job;
    vorbis_info_init(&e->info);
    vorbis_comment_init(&e->comment);
    e->vorbisOpen = 1;
    if (vorbis_encode_init_vbr(&e->info, job->channels, (long)job->rate, SOUND_QUALITY) != 0) return 0;
    if (vorbis_analysis_init(&e->dsp, &e->info) != 0) return 0;
    e->vorbisOpen = 2;
    if (vorbis_block_init(&e->dsp, &e->block) != 0) return 0;
    e->vorbisOpen = 3;
    return 1;
}

// The three Vorbis headers in Xiph lacing, as Matroska keeps them.
static size_t Lace(uint8_t *out, long size)
{
    size_t n = 0;
    for (; size >= 255; size -= 255)
        out[n++] = 255;
    out[n++] = (uint8_t)size;
    return n;
}

static int OpenMuxer(Encoder *e)
{
    VideoJob *job = e->job;
    e->writer.file = job->file;
    e->segment = new (std::nothrow) mkvmuxer::Segment();
    if (!e->segment || !e->segment->Init(&e->writer)) return 0;
    e->segment->set_mode(mkvmuxer::Segment::kFile);
    e->segment->OutputCues(true);
    e->segment->GetSegmentInfo()->set_writing_app("Orvane");
    e->videoTrack = e->segment->AddVideoTrack(job->width, job->height, 0);
    mkvmuxer::VideoTrack *video = (mkvmuxer::VideoTrack *)e->segment->GetTrackByNumber(e->videoTrack);
    if (!video) return 0;
    video->set_default_duration(NS_PER_SECOND / (uint64_t)job->fps);
    // the colour conversion's matrix and range
    mkvmuxer::Colour colour;
    colour.set_matrix_coefficients(mkvmuxer::Colour::kSmpte170MMc);
    colour.set_range(mkvmuxer::Colour::kBroadcastRange);
    if (!video->SetColour(colour)) return 0;
    e->segment->CuesTrack(e->videoTrack);

    ogg_packet headers[3];
    if (vorbis_analysis_headerout(&e->dsp, &e->comment, &headers[0], &headers[1], &headers[2]) != 0) return 0;
    size_t size = 1 + (size_t)(headers[0].bytes / 255 + 1) + (size_t)(headers[1].bytes / 255 + 1);
    for (int i = 0; i < 3; ++i)
        size += (size_t)headers[i].bytes;
    uint8_t *laced = (uint8_t *)malloc(size);
    if (!laced) return 0;
    size_t at = 0;
    laced[at++] = 2; // three packets
    at += Lace(laced + at, headers[0].bytes);
    at += Lace(laced + at, headers[1].bytes);
    for (int i = 0; i < 3; ++i) {
        memcpy(laced + at, headers[i].packet, (size_t)headers[i].bytes);
        at += (size_t)headers[i].bytes;
    }
    e->soundTrack = e->segment->AddAudioTrack((int32_t)job->rate, job->channels, 0);
    mkvmuxer::AudioTrack *sound = (mkvmuxer::AudioTrack *)e->segment->GetTrackByNumber(e->soundTrack);
    int ok = sound && sound->SetCodecPrivate(laced, at);
    free(laced);
    return ok;
}

static uint8_t Clamp(int v)
{
    return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
}

// BGRA rows, bottom first, to I420 with the BT.601 matrix in the studio
// range (what players assume of VP8); each chroma sample from the mean of
// its 2 x 2 pixels.
static void ConvertPicture(const uint8_t *bgra, int width, int height, vpx_image_t *image)
{
    size_t stride = (size_t)width * 4;
    for (int y = 0; y < height; ++y) {
        const uint8_t *p = bgra + (size_t)(height - 1 - y) * stride;
        uint8_t *out = image->planes[VPX_PLANE_Y] + (size_t)y * image->stride[VPX_PLANE_Y];
        for (int x = 0; x < width; ++x, p += 4)
            out[x] = (uint8_t)(((66 * p[2] + 129 * p[1] + 25 * p[0] + 128) >> 8) + 16);
    }
    for (int cy = 0; cy < (height + 1) / 2; ++cy) {
        int y0 = 2 * cy, y1 = y0 + 1 < height ? y0 + 1 : y0;
        const uint8_t *row0 = bgra + (size_t)(height - 1 - y0) * stride;
        const uint8_t *row1 = bgra + (size_t)(height - 1 - y1) * stride;
        uint8_t *u = image->planes[VPX_PLANE_U] + (size_t)cy * image->stride[VPX_PLANE_U];
        uint8_t *v = image->planes[VPX_PLANE_V] + (size_t)cy * image->stride[VPX_PLANE_V];
        for (int cx = 0; cx < (width + 1) / 2; ++cx) {
            size_t x0 = (size_t)cx * 8, x1 = 2 * cx + 1 < width ? x0 + 4 : x0;
            int b = row0[x0] + row0[x1] + row1[x0] + row1[x1];
            int g = row0[x0 + 1] + row0[x1 + 1] + row1[x0 + 1] + row1[x1 + 1];
            int r = row0[x0 + 2] + row0[x1 + 2] + row1[x0 + 2] + row1[x1 + 2];
            u[cx] = Clamp(((-38 * r - 74 * g + 112 * b + 512) >> 10) + 128);
            v[cx] = Clamp(((112 * r - 94 * g - 18 * b + 512) >> 10) + 128);
        }
    }
}

// Encodes one picture (0 flushes the encoder) and queues its packets.
static int EncodePicture(Encoder *e, vpx_image_t *image, LONG index)
{
    VideoJob *job = e->job;
    if (vpx_codec_encode(&e->codec, image, index, 1, 0, VPX_DL_GOOD_QUALITY) != VPX_CODEC_OK) return 0;
    vpx_codec_iter_t iter = 0;
    const vpx_codec_cx_pkt_t *packet;
    while ((packet = vpx_codec_get_cx_data(&e->codec, &iter)) != 0) {
        if (packet->kind != VPX_CODEC_CX_FRAME_PKT) continue;
        uint64_t ns = (uint64_t)packet->data.frame.pts * NS_PER_SECOND / (uint64_t)job->fps;
        if (!Push(e, &e->video, packet->data.frame.buf, packet->data.frame.sz, ns, 0,
                  (packet->data.frame.flags & VPX_FRAME_IS_KEY) != 0))
            return 0;
    }
    if (image) e->videoFrontierNs = (uint64_t)(index + 1) * NS_PER_SECOND / (uint64_t)job->fps;
    return 1;
}

// Queues the Vorbis packets that the sound given so far completes. A
// packet starts where the one before it ended (its granule position); the
// last one may decode to more than the piece holds, and says how much to drop.
static int TakeSoundPackets(Encoder *e)
{
    uint64_t rate = e->job->rate;
    ogg_packet packet;
    while (vorbis_analysis_blockout(&e->dsp, &e->block) == 1) {
        if (vorbis_analysis(&e->block, 0) != 0 || vorbis_bitrate_addblock(&e->block) != 0) return 0;
        while (vorbis_bitrate_flushpacket(&e->dsp, &packet) == 1) {
            long blockSize = vorbis_packet_blocksize(&e->info, &packet);
            int64_t start = e->lastGranule;
            int64_t nominal = e->lastBlockSize ? (e->lastBlockSize + blockSize) / 4 : 0;
            int64_t end = packet.granulepos >= start ? packet.granulepos : start + nominal;
            uint64_t discard = start + nominal > end ? (uint64_t)(start + nominal - end) : 0;
            if (!Push(e, &e->sound, packet.packet, (size_t)packet.bytes,
                      (uint64_t)start * NS_PER_SECOND / rate, discard * NS_PER_SECOND / rate, 1))
                return 0;
            e->lastGranule = end;
            e->lastBlockSize = blockSize;
            e->soundFrontierNs = (uint64_t)end * NS_PER_SECOND / rate;
        }
    }
    return 1;
}

static int EncodeSound(Encoder *e, const int16_t *samples, uint32_t frames)
{
    // no frames here would tell the encoder that the sound has ended
    if (frames == 0) return 1;
    uint16_t channels = e->job->channels;
    float **buffer = vorbis_analysis_buffer(&e->dsp, (int)frames);
    for (uint32_t i = 0; i < frames; ++i)
        for (uint16_t c = 0; c < channels; ++c)
            buffer[c][i] = samples[(size_t)i * channels + c] / 32768.0f;
    if (vorbis_analysis_wrote(&e->dsp, (int)frames) != 0) return 0;
    return TakeSoundPackets(e);
}

static int FinishFile(Encoder *e)
{
    VideoJob *job = e->job;
    if (!EncodePicture(e, 0, 0)) return 0;
    if (vorbis_analysis_wrote(&e->dsp, 0) != 0 || !TakeSoundPackets(e)) return 0;
    if (!WritePackets(e, 1)) return 0;
    // the piece's length, in the muxer's units of milliseconds
    e->segment->set_duration((double)job->pieceFrames * 1000.0 / job->rate);
    return e->segment->Finalize();
}

// Takes the frames in turn until the drawing is over (1) or stopped (0).
static int EncodeFrames(Encoder *e)
{
    VideoJob *job = e->job;
    for (LONG index = 0;; ++index) {
        HANDLE waits[2] = {job->stop, job->filledSlots};
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return 0;
        VideoFrame *slot = &job->slots[index % VIDEO_QUEUE_FRAMES];
        if (slot->last) return 1;
        ConvertPicture(slot->pixels, job->width, job->height, e->image);
        int ok = EncodePicture(e, e->image, index) && EncodeSound(e, slot->sound, slot->soundFrames) &&
                 WritePackets(e, 0);
        ReleaseSemaphore(job->freeSlots, 1, 0);
        if (!ok) return 0;
        InterlockedIncrement(&job->framesEncoded);
    }
}

static void CloseEncoder(Encoder *e)
{
    delete e->segment;
    for (PacketQueue *q : {&e->video, &e->sound})
        while (q->count)
            Pop(q);
    if (e->image) vpx_img_free(e->image);
    if (e->codecOpen) vpx_codec_destroy(&e->codec);
    if (e->vorbisOpen >= 3) vorbis_block_clear(&e->block);
    if (e->vorbisOpen >= 2) vorbis_dsp_clear(&e->dsp);
    if (e->vorbisOpen >= 1) {
        vorbis_comment_clear(&e->comment);
        vorbis_info_clear(&e->info);
    }
}

// Why the export failed, unless it was stopped for another reason first.
static void TellFailure(Encoder *e, int opened)
{
    VideoJob *job = e->job;
    char why[VIDEO_WHY_SIZE];
    DWORD error = e->writer.error;
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
        snprintf(why, sizeof why, "Cannot write %s: the disk is full", job->output);
        EndVideoJob(job, VIDEO_DISK_FULL, why);
    } else if (error) {
        char leadIn[VIDEO_WHY_SIZE];
        snprintf(leadIn, sizeof leadIn, "Cannot write %s: ", job->output);
        DescribeError(why, sizeof why, leadIn, error);
        EndVideoJob(job, VIDEO_FAILED, why);
    } else if (!opened) {
        snprintf(why, sizeof why,
                 "Cannot encode a video of %d x %d at %d frames a second with sound of %u Hz", job->width,
                 job->height, job->fps, (unsigned)job->rate);
        EndVideoJob(job, VIDEO_FAILED, why);
    } else {
        EndVideoJob(job, VIDEO_FAILED,
                    e->fullQueue ? "The encoder fell behind its queue" : "The encoder failed");
    }
}

DWORD WINAPI VideoEncoderThread(void *parameter)
{
    VideoJob *job = (VideoJob *)parameter;
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    Encoder *e = new (std::nothrow) Encoder();
    if (!e) {
        EndVideoJob(job, VIDEO_FAILED, "Not enough memory for the encoder");
        return 0;
    }
    e->job = job;
    int opened = OpenVideo(e) && OpenSound(e) && OpenMuxer(e);
    int ok = opened && EncodeFrames(e) && FinishFile(e);
    if (ok)
        EndVideoJob(job, VIDEO_SAVED, 0);
    else if (WaitForSingleObject(job->stop, 0) != WAIT_OBJECT_0)
        TellFailure(e, opened);
    CloseEncoder(e);
    delete e;
    return 0;
}

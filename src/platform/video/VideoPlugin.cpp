/*
 * Converts video and sound files to MP4 with the FFmpeg libraries, and reads files to describe
 * them or to take their first picture. A conversion opens the input, its decoders, the encoders
 * and the output, then sends each packet through decoding, scaling or resampling, and encoding to
 * the muxer. Sound waits in a sample queue on the way, as its encoder wants frames of a fixed
 * size. At the end of the input every stage is flushed in the same order before the trailer is
 * written. A failing step records a message, and the unfinished output file is removed.
 */
#include "platform/video/VideoPlugin.h"

#include <QFile>
#include <QLoggingCategory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdarg>
#include <memory>
#include <mutex>

// The category the rest of the app logs media work under.
Q_LOGGING_CATEGORY(lcVideoModule, "kelvaron.platform.media")

namespace platform {

namespace {

// The box has no orientation of its own: mediumSize() lays it down for landscape pictures and
// stands it up for portrait ones.
constexpr int kMaxLongSide = 1280;
constexpr int kMaxShortSide = 720;
constexpr int kAudioBitRate = 128000;

// The libraries' own messages go to the media category, errors only: their chatter
// (encoder statistics and the like) is no use to anyone reading the app's log.
void logFromLibav(void *object, int level, const char *format, va_list arguments)
{
    // The libraries' levels grow as messages matter less, so a greater number is less serious than
    // an error.
    if (level > AV_LOG_ERROR)
        return;
    char line[1024];
    int prefix = 1;
    va_list copy;
    // Formatting uses up an argument list, so it works on a copy and leaves the caller's list as
    // it was. A message longer than the buffer is cut.
    va_copy(copy, arguments);
    av_log_format_line2(object, level, format, copy, line, sizeof line, &prefix);
    va_end(copy);
    qCWarning(lcVideoModule).noquote() << QString::fromUtf8(line).trimmed();
}

// The callback holds for the whole process, so it is set once, whichever thread comes first. The
// public functions call this before they touch the libraries.
void routeLibavLog()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(logFromLibav); });
}

QString avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// Most of the libraries' free functions take the address of a pointer in order to null it. The
// deleters pass the address of their own parameter, which is enough because the unique_ptr has
// given its value up by then.
struct InputCloser {
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
struct OutputCloser {
    void operator()(AVFormatContext *context) const
    {
        // Freeing the context does not close the file behind pb, so that comes first, while pb can
        // still be read. It is null when opening failed before avio_open(), and formats flagged
        // AVFMT_NOFILE do their own input and output.
        if (context && context->pb && !(context->oformat->flags & AVFMT_NOFILE))
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
struct CodecCloser {
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct ScaleFree {
    void operator()(SwsContext *context) const { sws_freeContext(context); }
};
struct ResampleFree {
    void operator()(SwrContext *context) const { swr_free(&context); }
};
struct FifoFree {
    void operator()(AVAudioFifo *fifo) const { av_audio_fifo_free(fifo); }
};

using Input = std::unique_ptr<AVFormatContext, InputCloser>;
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecCloser>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;

// Tries libx264, then another H.264 encoder, then MPEG-4 part 2; null if the libraries have none
// of them. openVideo() sets its rate control by the codec found here.
const AVCodec *videoEncoder()
{
    if (const AVCodec *x264 = avcodec_find_encoder_by_name("libx264"))
        return x264;
    if (const AVCodec *h264 = avcodec_find_encoder(AV_CODEC_ID_H264))
        return h264;
    return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}

// Returns an empty Input on failure, with the reason in error unless that is null. A failed
// avformat_open_input() leaves nothing to close, so the context gets its owner only after success;
// from then on every return closes it.
Input openInput(const QString &path, QString *error)
{
    AVFormatContext *raw = nullptr;
    const QByteArray file = QFile::encodeName(path);
    int code = avformat_open_input(&raw, file.constData(), nullptr, nullptr);
    if (code < 0) {
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(path, avError(code));
        return {};
    }
    Input input(raw);
    // Some formats state their codec details only in the packets, so this reads ahead. The packets
    // read are kept, and av_read_frame() still delivers them.
    code = avformat_find_stream_info(raw, nullptr);
    if (code < 0) {
        if (error)
            *error = QStringLiteral("cannot read the streams of %1: %2").arg(path, avError(code));
        return {};
    }
    return input;
}

// An empty result stands for every failure: no decoder for the codec, no memory, or parameters the
// decoder refuses.
Codec openDecoder(const AVStream *stream)
{
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return {};
    Codec context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0)
        return {};
    // Tells the decoder the unit in which the packets' times count.
    context->pkt_timebase = stream->time_base;
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return {};
    return context;
}

// The medium size: scaled down (never up) to fit the box, even sides as 4:2:0 needs.
void mediumSize(int width, int height, int *outWidth, int *outHeight)
{
    const bool landscape = width >= height;
    const double boxW = landscape ? kMaxLongSide : kMaxShortSide;
    const double boxH = landscape ? kMaxShortSide : kMaxLongSide;
    // 2560x1350 fits a 1280x720 box at min(1, 0.5, 0.533) = 0.5, giving 1280x675; clearing the
    // lowest bit makes that 1280x674. 641x361 keeps scale 1 and becomes 640x360. The floor of 2
    // matters for thin pictures: 5120x4 scales to 1280x1, whose height would otherwise round to 0.
    const double scale = std::min({1.0, boxW / width, boxH / height});
    *outWidth = std::max(2, int(width * scale) & ~1);
    *outHeight = std::max(2, int(height * scale) & ~1);
}

// One stream being converted: its decoder, encoder and the output stream they feed.
struct Track {
    // -1 means the file has no such stream. No packet carries that index, so convert() never picks
    // an unused track.
    int inputIndex = -1;
    // Both streams belong to the input and output contexts, not to the track.
    AVStream *inputStream = nullptr;
    AVStream *outputStream = nullptr;
    Codec decoder;
    Codec encoder;
    std::unique_ptr<SwsContext, ScaleFree> scaler;
    std::unique_ptr<SwrContext, ResampleFree> resampler;
    // Sound only: converted samples waiting until drainFifo() can fill a frame for the encoder.
    std::unique_ptr<AVAudioFifo, FifoFree> fifo;
    // Counted in samples, which is the sound encoder's time unit.
    int64_t nextAudioPts = 0;
    // In the encoder's time base; AV_NOPTS_VALUE until the first picture has gone through.
    int64_t lastVideoPts = AV_NOPTS_VALUE;
};

// One conversion of one file. The tracks and their running times are not reset, so each conversion
// needs a new object.
class Transcoding {
public:
    Transcoding(const QString &input, const QString &output) : inputPath_(input), outputPath_(output) {}

    bool run(QString *error)
    {
        if (!open())
            return fail(error);
        if (!convert())
            return fail(error);
        return true;
    }

private:
    bool fail(QString *error)
    {
        if (error)
            *error = error_;
        // The output is closed before the file is removed, since some systems refuse to delete a
        // file that is open.
        output_.reset();
        QFile::remove(outputPath_);
        return false;
    }

    // Returns false so that a failing step can record its message and leave in one statement. A
    // code of 0 means the libraries have no text to add.
    bool setError(const QString &what, int code = 0)
    {
        error_ = code ? QStringLiteral("%1: %2").arg(what, avError(code)) : what;
        return false;
    }

    // The order matters: the encoders are opened before the header is written, because the muxer
    // builds the header from the parameters they put in the output streams. The file itself is
    // created only once both tracks are ready.
    bool open()
    {
        input_ = openInput(inputPath_, &error_);
        if (!input_)
            return false;
        const int videoIndex = av_find_best_stream(input_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        // Passing the video's index prefers sound that belongs to the same programme; a negative
        // index sets no such preference.
        const int audioIndex = av_find_best_stream(input_.get(), AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
        if (videoIndex < 0 && audioIndex < 0)
            return setError(QStringLiteral("%1 holds no video or sound").arg(inputPath_));

        AVFormatContext *raw = nullptr;
        const QByteArray file = QFile::encodeName(outputPath_);
        // The format is named outright, so the ending of the output path does not decide it.
        int code = avformat_alloc_output_context2(&raw, nullptr, "mp4", file.constData());
        if (code < 0 || !raw)
            return setError(QStringLiteral("no MPEG-4 writer"), code);
        output_.reset(raw);

        // A file with only pictures or only sound is converted as it is, but a chosen stream that
        // cannot be opened fails the whole conversion.
        if (videoIndex >= 0 && !openVideo(videoIndex))
            return false;
        if (audioIndex >= 0 && !openAudio(audioIndex))
            return false;

        code = avio_open(&output_->pb, file.constData(), AVIO_FLAG_WRITE);
        if (code < 0)
            return setError(QStringLiteral("cannot write %1").arg(outputPath_), code);
        AVDictionary *options = nullptr;
        // The index goes to the front, so the file plays while it is still arriving.
        av_dict_set(&options, "movflags", "+faststart", 0);
        code = avformat_write_header(output_.get(), &options);
        // The call leaves the options it did not use in the dictionary, so it is freed whether or
        // not the header was written.
        av_dict_free(&options);
        if (code < 0)
            return setError(QStringLiteral("cannot start %1").arg(outputPath_), code);
        return true;
    }

    AVStream *newOutputStream(Track &track)
    {
        AVStream *stream = avformat_new_stream(output_.get(), nullptr);
        if (!stream)
            return nullptr;
        // MP4 keeps the codec's headers in the file's index instead of repeating them in the
        // stream. The encoder reads this flag when it opens, so this method has to run before
        // avcodec_open2().
        if (output_->oformat->flags & AVFMT_GLOBALHEADER)
            track.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        return stream;
    }

    bool openVideo(int index)
    {
        video_.inputIndex = index;
        video_.inputStream = input_->streams[index];
        video_.decoder = openDecoder(video_.inputStream);
        if (!video_.decoder)
            return setError(QStringLiteral("no decoder for the video of %1").arg(inputPath_));
        const AVCodec *codec = videoEncoder();
        if (!codec)
            return setError(QStringLiteral("no H.264 or MPEG-4 encoder"));
        video_.encoder.reset(avcodec_alloc_context3(codec));
        AVCodecContext *enc = video_.encoder.get();
        const AVCodecContext *dec = video_.decoder.get();
        if (dec->width <= 0 || dec->height <= 0)
            return setError(QStringLiteral("the video of %1 has no size").arg(inputPath_));
        mediumSize(dec->width, dec->height, &enc->width, &enc->height);
        // Both sides are scaled by the same factor, so the shape of a pixel carries over.
        enc->sample_aspect_ratio = dec->sample_aspect_ratio;
        enc->pix_fmt = AV_PIX_FMT_YUV420P;
        AVRational rate = av_guess_frame_rate(input_.get(), video_.inputStream, nullptr);
        if (rate.num <= 0 || rate.den <= 0)
            rate = {30, 1};
        enc->framerate = rate;
        // Counting in the input's own units lets the pictures keep their original spacing, even
        // when the frame rate varies.
        enc->time_base = video_.inputStream->time_base.num > 0 ? video_.inputStream->time_base : av_inv_q(rate);
        // MPEG-4 part 2 cannot count in units finer than 1/65535 s.
        if (codec->id == AV_CODEC_ID_MPEG4 && enc->time_base.den > 65535)
            enc->time_base = av_inv_q(rate);
        // A key frame about every two seconds. The division is between integers: 30000/1001 counts
        // as 29 and gives 58. Rates below one frame a second count as 1 and give 2.
        enc->gop_size = 2 * std::max(1, rate.num / std::max(1, rate.den));
        enc->max_b_frames = 2;
        // H.264 is steered by quality (crf), with a preset that favours speed, so it gets no bit
        // rate; the MPEG-4 fallback gets a fixed target instead.
        if (codec->id == AV_CODEC_ID_H264) {
            av_opt_set(enc->priv_data, "preset", "veryfast", 0);
            av_opt_set(enc->priv_data, "crf", "26", 0);
        } else {
            enc->bit_rate = 2000000;
        }
        video_.outputStream = newOutputStream(video_);
        if (!video_.outputStream)
            return setError(QStringLiteral("cannot add a video stream"));
        int code = avcodec_open2(enc, codec, nullptr);
        if (code < 0)
            return setError(QStringLiteral("cannot start the video encoder"), code);
        // Copied after the encoder has opened, because opening it is what produces the headers the
        // muxer needs.
        code = avcodec_parameters_from_context(video_.outputStream->codecpar, enc);
        if (code < 0)
            return setError(QStringLiteral("cannot describe the video stream"), code);
        // Only a proposal: the muxer may choose another time base when it writes the header, which
        // is why encode() rescales every packet.
        video_.outputStream->time_base = enc->time_base;
        video_.outputStream->avg_frame_rate = rate;
        // A phone's portrait video is stored sideways with a turn to apply when shown.
        size_t size = 0;
        if (const uint8_t *matrix =
                av_stream_get_side_data(video_.inputStream, AV_PKT_DATA_DISPLAYMATRIX, &size)) {
            // The new block belongs to the output stream. The pixels stay unturned, so the sizes
            // above are those of the picture as stored.
            if (uint8_t *copy = av_stream_new_side_data(video_.outputStream, AV_PKT_DATA_DISPLAYMATRIX, size))
                std::copy(matrix, matrix + size, copy);
        }
        video_.scaler.reset(sws_getContext(dec->width, dec->height, dec->pix_fmt, enc->width, enc->height,
                                           enc->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!video_.scaler)
            return setError(QStringLiteral("cannot convert the pictures of %1").arg(inputPath_));
        return true;
    }

    bool openAudio(int index)
    {
        audio_.inputIndex = index;
        audio_.inputStream = input_->streams[index];
        audio_.decoder = openDecoder(audio_.inputStream);
        if (!audio_.decoder)
            return setError(QStringLiteral("no decoder for the sound of %1").arg(inputPath_));
        const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec)
            return setError(QStringLiteral("no AAC encoder"));
        audio_.encoder.reset(avcodec_alloc_context3(codec));
        AVCodecContext *enc = audio_.encoder.get();
        const AVCodecContext *dec = audio_.decoder.get();
        // Takes the first sample format the encoder lists; the resampler is then set up to deliver
        // it.
        enc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        enc->sample_rate = dec->sample_rate > 0 ? dec->sample_rate : 44100;
        // Mono and stereo keep their channel count. Anything above is mixed down, so six channels
        // become two, and an unknown count also gives two.
        if (dec->ch_layout.nb_channels > 2 || dec->ch_layout.nb_channels <= 0)
            av_channel_layout_default(&enc->ch_layout, 2);
        else
            av_channel_layout_default(&enc->ch_layout, dec->ch_layout.nb_channels);
        enc->bit_rate = kAudioBitRate;
        // One unit is one sample, so frames of 1024 samples get the times 0, 1024 and 2048; at
        // 48000 Hz the third begins after about 0.043 s.
        enc->time_base = {1, enc->sample_rate};
        audio_.outputStream = newOutputStream(audio_);
        if (!audio_.outputStream)
            return setError(QStringLiteral("cannot add a sound stream"));
        int code = avcodec_open2(enc, codec, nullptr);
        if (code < 0)
            return setError(QStringLiteral("cannot start the sound encoder"), code);
        code = avcodec_parameters_from_context(audio_.outputStream->codecpar, enc);
        if (code < 0)
            return setError(QStringLiteral("cannot describe the sound stream"), code);
        audio_.outputStream->time_base = enc->time_base;

        AVChannelLayout inLayout = {};
        if (dec->ch_layout.nb_channels > 0)
            av_channel_layout_copy(&inLayout, &dec->ch_layout);
        else
            av_channel_layout_default(&inLayout, 1);
        SwrContext *resampler = nullptr;
        code = swr_alloc_set_opts2(&resampler, &enc->ch_layout, enc->sample_fmt, enc->sample_rate, &inLayout,
                                   dec->sample_fmt, dec->sample_rate, 0, nullptr);
        // The resampler has its own copy of the layout, so this one can go before the result is
        // looked at.
        av_channel_layout_uninit(&inLayout);
        if (code < 0 || !resampler || swr_init(resampler) < 0) {
            // The unique_ptr takes over only a working resampler, so a failed one is freed by
            // hand; null is accepted here.
            swr_free(&resampler);
            return setError(QStringLiteral("cannot convert the sound of %1").arg(inputPath_));
        }
        audio_.resampler.reset(resampler);
        // One sample is just the starting capacity: the queue grows when more is written.
        audio_.fifo.reset(av_audio_fifo_alloc(enc->sample_fmt, enc->ch_layout.nb_channels, 1));
        if (!audio_.fifo)
            return setError(QStringLiteral("out of memory"));
        return true;
    }

    bool convert()
    {
        Packet packet(av_packet_alloc());
        Frame frame(av_frame_alloc());
        if (!packet || !frame)
            return setError(QStringLiteral("out of memory"));
        int code = 0;
        while ((code = av_read_frame(input_.get(), packet.get())) >= 0) {
            // Packets of streams that were not chosen, such as subtitles or a second sound track,
            // match neither index and are dropped.
            Track *track = packet->stream_index == video_.inputIndex   ? &video_
                           : packet->stream_index == audio_.inputIndex ? &audio_
                                                                       : nullptr;
            bool ok = true;
            if (track)
                ok = decode(*track, packet.get(), frame.get());
            // Each read hands over a new reference to the data, so it is released on every turn,
            // before a failure can leave the loop.
            av_packet_unref(packet.get());
            if (!ok)
                return false;
        }
        // Reaching the end also arrives as a negative code; every other one is a real read error.
        if (code != AVERROR_EOF)
            return setError(QStringLiteral("cannot read %1").arg(inputPath_), code);
        // Each stage may still hold something the next one needs: first the decoder's last frames,
        // then the samples in the queue, then the encoder's packets. The encoder comes last
        // because it takes no more frames once it has been told of the end.
        for (Track *track : {&video_, &audio_}) {
            if (!track->decoder)
                continue;
            if (!decode(*track, nullptr, frame.get()))
                return false;
            if (track == &audio_ && !drainFifo(true))
                return false;
            if (!encode(*track, nullptr))
                return false;
        }
        code = av_write_trailer(output_.get());
        if (code < 0)
            return setError(QStringLiteral("cannot finish %1").arg(outputPath_), code);
        // Closed here so that the file is complete and free for others by the time run() returns.
        output_.reset();
        return true;
    }

    // Feeds one packet (nothing: the end) and converts every frame that comes out.
    bool decode(Track &track, const AVPacket *packet, AVFrame *frame)
    {
        int code = avcodec_send_packet(track.decoder.get(), packet);
        // A damaged packet loses its frames, not the whole video.
        if (code < 0 && code != AVERROR(EAGAIN) && code != AVERROR_EOF && packet)
            return true;
        // A packet can yield no frame, one or several. Taking them all makes room in the decoder
        // for the next packet; the loop ends when it wants more input or is finished.
        while ((code = avcodec_receive_frame(track.decoder.get(), frame)) >= 0) {
            const bool ok = &track == &video_ ? convertVideo(frame) : convertAudio(frame);
            av_frame_unref(frame);
            if (!ok)
                return false;
        }
        return true;
    }

    bool convertVideo(const AVFrame *frame)
    {
        AVCodecContext *enc = video_.encoder.get();
        // A new frame for each picture, because the encoder may hold on to its buffers after
        // encode() returns, as it does to reorder B-frames.
        Frame scaled(av_frame_alloc());
        if (!scaled)
            return setError(QStringLiteral("out of memory"));
        scaled->format = enc->pix_fmt;
        scaled->width = enc->width;
        scaled->height = enc->height;
        if (av_frame_get_buffer(scaled.get(), 0) < 0)
            return setError(QStringLiteral("out of memory"));
        if (frame->width != video_.decoder->width || frame->height != video_.decoder->height
            || frame->format != video_.decoder->pix_fmt) {
            // The picture changed size midway: convert from what it is now.
            video_.scaler.reset(sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), enc->width,
                                               enc->height, enc->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr));
            if (!video_.scaler)
                return setError(QStringLiteral("cannot convert the pictures of %1").arg(inputPath_));
        }
        sws_scale(video_.scaler.get(), frame->data, frame->linesize, 0, frame->height, scaled->data,
                  scaled->linesize);
        int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            pts = video_.lastVideoPts == AV_NOPTS_VALUE ? 0 : video_.lastVideoPts + 1;
        // Changes nothing when the encoder counts in the input's units. With the fallback to the
        // frame rate it does: 6000 in units of 1/90000 s becomes 2 in units of 1/30 s.
        pts = av_rescale_q(pts, video_.inputStream->time_base, enc->time_base);
        // Encoders refuse times that do not rise.
        if (video_.lastVideoPts != AV_NOPTS_VALUE && pts <= video_.lastVideoPts)
            pts = video_.lastVideoPts + 1;
        // Remembered after the correction, so the next picture is measured against the time really
        // used: 10, 10, 11 goes out as 10, 11, 12.
        video_.lastVideoPts = pts;
        scaled->pts = pts;
        return encode(video_, scaled.get());
    }

    bool convertAudio(const AVFrame *frame)
    {
        AVCodecContext *enc = audio_.encoder.get();
        // An upper bound that includes samples the resampler still holds back; the count
        // swr_convert() returns is the one to go by.
        const int outSamples = swr_get_out_samples(audio_.resampler.get(), frame->nb_samples);
        if (outSamples <= 0)
            return true;
        uint8_t **buffers = nullptr;
        if (av_samples_alloc_array_and_samples(&buffers, nullptr, enc->ch_layout.nb_channels, outSamples,
                                               enc->sample_fmt, 0)
            < 0)
            return setError(QStringLiteral("out of memory"));
        // extended_data reaches every channel, while data has room for only eight planes.
        const int converted = swr_convert(audio_.resampler.get(), buffers, outSamples,
                                          const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
        bool ok = true;
        if (converted > 0 && av_audio_fifo_write(audio_.fifo.get(), reinterpret_cast<void **>(buffers), converted) < converted)
            ok = setError(QStringLiteral("out of memory"));
        // Two allocations: the block of samples, which begins at buffers[0], and the array of
        // pointers to it. The block goes first, as its address is in the array.
        av_freep(&buffers[0]);
        av_freep(&buffers);
        return ok && drainFifo(false);
    }

    // Encodes the sound gathered so far in frames of the encoder's size; at the end the
    // rest goes too, in a shorter last frame.
    bool drainFifo(bool final)
    {
        AVCodecContext *enc = audio_.encoder.get();
        // Encoders that accept any number of samples report 0. With 2500 samples queued and a size
        // of 1024, two frames go out and 452 samples wait; with final set, those 452 follow as a
        // third frame.
        const int frameSize = enc->frame_size > 0 ? enc->frame_size : 1024;
        while (av_audio_fifo_size(audio_.fifo.get()) >= frameSize
               || (final && av_audio_fifo_size(audio_.fifo.get()) > 0)) {
            const int samples = std::min(frameSize, av_audio_fifo_size(audio_.fifo.get()));
            Frame frame(av_frame_alloc());
            if (!frame)
                return setError(QStringLiteral("out of memory"));
            frame->nb_samples = samples;
            frame->format = enc->sample_fmt;
            frame->sample_rate = enc->sample_rate;
            av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout);
            if (av_frame_get_buffer(frame.get(), 0) < 0)
                return setError(QStringLiteral("out of memory"));
            if (av_audio_fifo_read(audio_.fifo.get(), reinterpret_cast<void **>(frame->data), samples) < samples)
                return setError(QStringLiteral("cannot convert the sound of %1").arg(inputPath_));
            // The time of a frame is the number of samples sent before it, so consecutive frames
            // join without a gap.
            frame->pts = audio_.nextAudioPts;
            audio_.nextAudioPts += samples;
            if (!encode(audio_, frame.get()))
                return false;
        }
        return true;
    }

    // Feeds one frame (nothing: the end) and writes every packet that comes out.
    bool encode(Track &track, const AVFrame *frame)
    {
        int code = avcodec_send_frame(track.encoder.get(), frame);
        if (code < 0 && code != AVERROR_EOF)
            return setError(QStringLiteral("cannot encode %1").arg(inputPath_), code);
        Packet packet(av_packet_alloc());
        if (!packet)
            return setError(QStringLiteral("out of memory"));
        // One packet serves the whole loop: writing it takes over its data and leaves it blank for
        // the next.
        while ((code = avcodec_receive_packet(track.encoder.get(), packet.get())) >= 0) {
            // The encoder does not know which output stream it feeds, so the index is filled in
            // here.
            packet->stream_index = track.outputStream->index;
            // If the muxer settled on 1/15360 s for an encoder counting in 1/30 s, a time of 2
            // becomes 1024.
            av_packet_rescale_ts(packet.get(), track.encoder->time_base, track.outputStream->time_base);
            // The muxer holds packets back to order both streams by time, so the tracks may
            // deliver theirs in turns of any length.
            code = av_interleaved_write_frame(output_.get(), packet.get());
            if (code < 0)
                return setError(QStringLiteral("cannot write %1").arg(outputPath_), code);
        }
        // Wanting more frames and having delivered everything after the end are the two normal
        // ways out of the loop.
        if (code != AVERROR(EAGAIN) && code != AVERROR_EOF)
            return setError(QStringLiteral("cannot encode %1").arg(inputPath_), code);
        return true;
    }

    QString inputPath_;
    QString outputPath_;
    QString error_;
    // Members are destroyed in reverse order, so the tracks go before the two contexts whose
    // streams they point into.
    Input input_;
    Output output_;
    Track video_;
    Track audio_;
};

} // namespace

// Looks only for the encoders and the format in the libraries and opens none of them, so a
// conversion can still fail after a true.
bool VideoPlugin::canWriteMp4()
{
    routeLibavLog();
    return videoEncoder() && avcodec_find_encoder(AV_CODEC_ID_AAC) && av_guess_format("mp4", nullptr, nullptr);
}

// Returns when the whole file has been converted or a step has failed. error may be null.
bool VideoPlugin::transcodeToMp4(const QString &input, const QString &output, QString *error)
{
    routeLibavLog();
    Transcoding transcoding(input, output);
    return transcoding.run(error);
}

// Decodes the whole file to count its frames, so the time it takes grows with the length. readable
// says only that the container and its streams could be read; the counts tell whether anything
// could be decoded.
VideoModule::Info VideoPlugin::probe(const QString &path)
{
    routeLibavLog();
    Info info;
    Input input = openInput(path, nullptr);
    if (!input)
        return info;
    info.readable = true;
    info.container = QString::fromUtf8(input->iformat->name);
    // The container's duration is in microseconds: 2500000 gives 2.5 seconds. It stays at its
    // default when the file does not state one.
    if (input->duration != AV_NOPTS_VALUE)
        info.durationSeconds = double(input->duration) / AV_TIME_BASE;
    const int videoIndex = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audioIndex = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    Codec video = videoIndex >= 0 ? openDecoder(input->streams[videoIndex]) : Codec();
    Codec audio = audioIndex >= 0 ? openDecoder(input->streams[audioIndex]) : Codec();
    // Names and sizes come from the stream's description, so they are filled in even when no
    // decoder could be opened.
    if (videoIndex >= 0) {
        info.videoCodec = QString::fromUtf8(avcodec_get_name(input->streams[videoIndex]->codecpar->codec_id));
        info.width = input->streams[videoIndex]->codecpar->width;
        info.height = input->streams[videoIndex]->codecpar->height;
    }
    if (audioIndex >= 0)
        info.audioCodec = QString::fromUtf8(avcodec_get_name(input->streams[audioIndex]->codecpar->codec_id));

    Packet packet(av_packet_alloc());
    Frame frame(av_frame_alloc());
    if (!packet || !frame)
        return info;
    const auto drain = [&frame](AVCodecContext *decoder, int &count) {
        while (avcodec_receive_frame(decoder, frame.get()) >= 0) {
            // A decoder may still hand out a frame it had to patch up; such frames are not
            // counted.
            if (!(frame->flags & AV_FRAME_FLAG_CORRUPT) && !frame->decode_error_flags)
                ++count;
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (video && packet->stream_index == videoIndex && avcodec_send_packet(video.get(), packet.get()) >= 0)
            drain(video.get(), info.decodedVideoFrames);
        else if (audio && packet->stream_index == audioIndex && avcodec_send_packet(audio.get(), packet.get()) >= 0)
            drain(audio.get(), info.decodedAudioFrames);
        av_packet_unref(packet.get());
    }
    // A null packet marks the end and brings out the frames the decoder was still holding, so
    // short clips are counted in full.
    if (video && avcodec_send_packet(video.get(), nullptr) >= 0)
        drain(video.get(), info.decodedVideoFrames);
    if (audio && avcodec_send_packet(audio.get(), nullptr) >= 0)
        drain(audio.get(), info.decodedAudioFrames);
    return info;
}

// Every failure returns a default Picture: the fields are set only after the pixels have been
// converted.
VideoModule::Picture VideoPlugin::firstFrame(const QString &path)
{
    routeLibavLog();
    Picture picture;
    Input input = openInput(path, nullptr);
    if (!input)
        return picture;
    const int videoIndex = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex < 0)
        return picture;
    Codec video = openDecoder(input->streams[videoIndex]);
    Packet packet(av_packet_alloc());
    Frame frame(av_frame_alloc());
    if (!video || !packet || !frame)
        return picture;
    bool decoded = false;
    // A decoder may hold back its first pictures: feed packets until one comes out, then
    // drain it at the end of the file for clips shorter than its delay.
    while (!decoded && av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == videoIndex && avcodec_send_packet(video.get(), packet.get()) >= 0)
            decoded = avcodec_receive_frame(video.get(), frame.get()) >= 0;
        av_packet_unref(packet.get());
    }
    if (!decoded && avcodec_send_packet(video.get(), nullptr) >= 0)
        decoded = avcodec_receive_frame(video.get(), frame.get()) >= 0;
    if (!decoded || frame->width <= 0 || frame->height <= 0)
        return picture;
    // The size stays the same; only the pixel format changes, to RGB with one byte for each
    // colour.
    std::unique_ptr<SwsContext, ScaleFree> scaler(sws_getContext(frame->width, frame->height,
                                                                 AVPixelFormat(frame->format), frame->width,
                                                                 frame->height, AV_PIX_FMT_RGB24, SWS_BILINEAR,
                                                                 nullptr, nullptr, nullptr));
    if (!scaler)
        return picture;
    // Rows are packed without padding: 640x360 has rows of 1920 bytes and 691200 in all. The cast
    // comes first so the product is not computed in int.
    QByteArray rgb(qsizetype(frame->width) * frame->height * 3, Qt::Uninitialized);
    uint8_t *planes[4] = {reinterpret_cast<uint8_t *>(rgb.data()), nullptr, nullptr, nullptr};
    int strides[4] = {frame->width * 3, 0, 0, 0};
    // The scaler returns the number of rows it wrote; fewer than the full height would leave
    // uninitialised bytes in the buffer, so no picture is returned then.
    if (sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) != frame->height)
        return picture;
    picture.width = frame->width;
    picture.height = frame->height;
    picture.rgb = std::move(rgb);
    return picture;
}

} // namespace platform

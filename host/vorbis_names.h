// Gives our private copy of the stb_vorbis decoder its own symbol names, so it
// cannot clash with the copy exported by the system's libstb. Include it before
// stb_vorbis.h in every file that compiles or calls the decoder.
#pragma once

// Object-like macros rewrite the decoder's public function names wherever they appear as whole
// tokens, in its definitions and declarations as well as in the calls to it. Both sides therefore
// agree at link time only if each was compiled with these lines in force. With the decoder header
// included first, its declarations would keep the old names while later calls used the new ones.
#define stb_vorbis_close                         skarnel_vorbis_close
#define stb_vorbis_decode_filename               skarnel_vorbis_decode_filename
#define stb_vorbis_decode_frame_pushdata         skarnel_vorbis_decode_frame_pushdata
#define stb_vorbis_decode_memory                 skarnel_vorbis_decode_memory
#define stb_vorbis_flush_pushdata                skarnel_vorbis_flush_pushdata
#define stb_vorbis_get_comment                   skarnel_vorbis_get_comment
#define stb_vorbis_get_error                     skarnel_vorbis_get_error
#define stb_vorbis_get_file_offset               skarnel_vorbis_get_file_offset
#define stb_vorbis_get_frame_float               skarnel_vorbis_get_frame_float
#define stb_vorbis_get_frame_short               skarnel_vorbis_get_frame_short
// Needs its own line: the macro for stb_vorbis_get_frame_short matches that exact token, not a
// longer name beginning with it.
#define stb_vorbis_get_frame_short_interleaved   skarnel_vorbis_get_frame_short_interleaved
#define stb_vorbis_get_info                      skarnel_vorbis_get_info
#define stb_vorbis_get_sample_offset             skarnel_vorbis_get_sample_offset
#define stb_vorbis_get_samples_float             skarnel_vorbis_get_samples_float
#define stb_vorbis_get_samples_float_interleaved skarnel_vorbis_get_samples_float_interleaved
#define stb_vorbis_get_samples_short             skarnel_vorbis_get_samples_short
#define stb_vorbis_get_samples_short_interleaved skarnel_vorbis_get_samples_short_interleaved
// Calls inside the decoder are rewritten too, so opening by file name still reaches this renamed
// function.
#define stb_vorbis_open_file                     skarnel_vorbis_open_file
#define stb_vorbis_open_file_section             skarnel_vorbis_open_file_section
#define stb_vorbis_open_filename                 skarnel_vorbis_open_filename
#define stb_vorbis_open_memory                   skarnel_vorbis_open_memory
#define stb_vorbis_open_pushdata                 skarnel_vorbis_open_pushdata
#define stb_vorbis_seek                          skarnel_vorbis_seek
#define stb_vorbis_seek_frame                    skarnel_vorbis_seek_frame
#define stb_vorbis_seek_start                    skarnel_vorbis_seek_start
#define stb_vorbis_stream_length_in_samples      skarnel_vorbis_stream_length_in_samples
// A public decoder function without a line here keeps its stb_vorbis name and can still clash, so
// additions to the decoder's interface need one.
#define stb_vorbis_stream_length_in_seconds      skarnel_vorbis_stream_length_in_seconds

/* SPDX-License-Identifier: MIT */
/* TRELVAN.EXE's layout: two segments. The code sits in the PSP's segment
   (CS), from offset 100h on, with the 32-byte MZ header just below it, so
   that the flat binary is the whole .EXE file. The data (constants,
   variables, the image and the stack) has a 64 KB segment of its own
   (DS = ES = SS), from the first paragraph after the code, offsets from 0. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  . = 0xE0;
  .mzheader : { KEEP(*(.mzheader)) }
  ASSERT(. == 0x100, "the MZ header must be 32 bytes")
  .text : { KEEP(*(.text.start)) *(.text .text.*) }
  __text_end = .;
  ASSERT(__text_end <= 0x10000, "TRELVAN.EXE: the code does not fit in 64 KB")

  /* The data segment's paragraph, counted from the PSP's. */
  __data_paragraph = (__text_end + 15) / 16;
  .data 0 : AT(__data_paragraph * 16) {
    *(.rodata .rodata.*)
    *(.data .data.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*) .init_array .ctors .ctors.*))
    __init_array_end = .;
  }
  __data_end = .;
  .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.* COMMON) __bss_end = .; }

  /* The stack runs down from the top of the data segment. */
  __stack_top = 0xFFFC;
  ASSERT(__bss_end + 0x1000 <= __stack_top,
         "TRELVAN.EXE: data, the image and a 4 KB stack do not fit in 64 KB")

  /* The header's sizes: the file; SS, from the load segment (the PSP's plus
     10h); and the memory to allocate beyond the load module, so that the
     program owns the whole data segment. */
  __mz_file_size = __data_paragraph * 16 + __data_end - 0xE0;
  __mz_pages = (__mz_file_size + 511) / 512;
  __mz_last_page = __mz_file_size % 512;
  __mz_ss = __data_paragraph - 0x10;
  __mz_extra = __data_paragraph - 0x10 + 0x1000 - (__mz_file_size - 0x20 + 15) / 16;

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.gnu.*) *(.fini_array*) *(.dtors*) }
}

/* SPDX-License-Identifier: MIT */
/* TRELVAN.EXE's layout: the tiny model. CS = DS = ES = SS = the PSP's
   segment; the 32-byte MZ header sits just below offset 100h, so that the
   flat binary is the whole .EXE file, and the program starts at 100h. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  . = 0xE0;
  .mzheader : { KEEP(*(.mzheader)) }
  ASSERT(. == 0x100, "the MZ header must be 32 bytes")
  .text : { KEEP(*(.text.start)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : {
    *(.data .data.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*) .init_array .ctors .ctors.*))
    __init_array_end = .;
  }
  __load_end = .;
  .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.* COMMON) __bss_end = .; }

  /* The PSP starts the segment. */
  __psp = 0;

  /* The stack runs down from the top of the segment. */
  __stack_top = 0xFFFC;
  ASSERT(__bss_end + 0x1000 <= __stack_top,
         "TRELVAN.EXE: code, data and a 4 KB stack do not fit in 64 KB")

  /* The header's sizes: the file, and the memory to allocate beyond the
     load module so that the program owns the whole 64 KB segment. */
  __mz_file_size = __load_end - 0xE0;
  __mz_pages = (__mz_file_size + 511) / 512;
  __mz_last_page = __mz_file_size % 512;
  __mz_extra = 0x1000 - 0x10 - (__load_end - 0x100 + 15) / 16;

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.gnu.*) *(.fini_array*) *(.dtors*) }
}

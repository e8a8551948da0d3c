// SPDX-License-Identifier: MIT
// The start of TRELVAN.EXE: its MZ header and the code that readies the
// machine for C++ and ends the program with main's status.
//
// The program has two segments (linker.ld): the code, in the PSP's segment
// from offset 100h on, and the data (constants, variables, the image and
// the stack), in a 64 KB segment of its own after it. The header asks for
// no relocations, puts CS at the PSP's segment (-10h paragraphs from where
// DOS loads the program) with IP at 100h, and SS at the data segment with
// SP at its top. DS and ES hold the PSP's segment when DOS starts an .EXE;
// the start-up code copies the command tail from there and then points
// DS and ES at the data too.

asm(R"(
    .section .mzheader, "a"
    .ascii "MZ"
    .word __mz_last_page
    .word __mz_pages
    .word 0                 # relocations
    .word 2                 # header size in paragraphs
    .word __mz_extra        # memory wanted beyond the load module
    .word __mz_extra        # and no more, so that DOS keeps the rest
    .word __mz_ss           # SS, relative to the load segment
    .word __stack_top       # SP
    .word 0                 # checksum
    .word _start            # IP
    .word 0xFFF0            # CS
    .word 0x1C              # relocation table (empty)
    .word 0                 # overlay
    .word 0, 0

    .section .text.start, "ax"
    .globl _start
_start:
    .code16
    # A 386 or later? An 8086 keeps flags bits 12-15 set, a 286 in real
    # mode keeps bits 12-14 clear; a 386 lets them be set.
    pushf
    pop %ax
    mov %ax, %cx
    or $0x7000, %ax
    and $0x7FFF, %ax
    push %ax
    popf
    pushf
    pop %ax
    push %cx
    popf
    and $0xF000, %ax
    cmp $0x7000, %ax
    je 1f
    mov $__trelvan_not386, %dx
    mov $0x09, %ah
    int $0x21
    mov $0x4C01, %ax
    int $0x21
1:
    .code16gcc
    cld
    movl $__stack_top, %esp   # the 16-bit code addresses the stack through ESP
    movw %ss, %ax
    movw %ax, %cs:trelvanDataSegment
    movw %ds, %cs:trelvanPspSegment
    movw %ax, %es
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    # The command tail (PSP:80h, its length then its bytes) into the data.
    movw $0x80, %si
    movw $trelvanCommandTail, %di
    movw $128, %cx
    rep movsb
    movw %es, %ax
    movw %ax, %ds
    movl $__init_array_start, %ebx
2:
    cmpl $__init_array_end, %ebx
    jae 3f
    calll *(%ebx)
    addl $4, %ebx
    jmp 2b
3:
    calll dosMain
    movb $0x4C, %ah
    int $0x21

    # Read with DS at the PSP's segment, which is the code's.
__trelvan_not386:
    .ascii "TRELVAN needs a 386 or later.\r\n$"

    # Where the data is, for the break handler, which runs with DOS's DS,
    # and for DOS calls that take the PSP's segment.
    .globl trelvanDataSegment, trelvanPspSegment
trelvanDataSegment:
    .word 0
trelvanPspSegment:
    .word 0

    .bss
    .globl trelvanCommandTail
trelvanCommandTail:
    .space 128

    # The break handler (INT 23h), which DOS runs on Ctrl-C or Ctrl-Break
    # with its own DS. While trelvanCancellable is set it says so on
    # standard error and ends the program with status 1; otherwise IRET
    # tells DOS to go on as if nothing was typed.
    .text
    .code16
    .globl trelvanBreak
trelvanBreak:
    push %ax
    push %ds
    mov %cs:trelvanDataSegment, %ax
    mov %ax, %ds
    cmpb $0, trelvanCancellable
    jne 1f
    pop %ds
    pop %ax
    iret
1:
    mov $0x4000, %ax
    mov $2, %bx
    mov $(kStoppedEnd - kStoppedText), %cx
    mov $kStoppedText, %dx
    int $0x21
    mov $0x4C01, %ax
    int $0x21
    .code16gcc

    .section .rodata
    .globl kStoppedText
kStoppedText:
    .ascii "\r\nTRELVAN: stopped by Ctrl-C; 123.SET was not opened\r\n"
kStoppedEnd:
    .byte 0
    .text
)");
